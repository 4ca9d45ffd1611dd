#pragma once

#include <string_view>

namespace custaddr {

// The nine lines of a client's entry, numbered as the operator picks one to
// change: lines 1..5 the address record, 6, 7 and 9 the key record, 8 the
// balance of the current period.
namespace entry_line {
inline constexpr int kName = 1;
inline constexpr int kAddress1 = 2;
inline constexpr int kBillingName = 6;
inline constexpr int kReLine = 7;
inline constexpr int kBalance = 8;
inline constexpr int kRateVersion = 9;
}  // namespace entry_line

// The label in front of a line's field, on the entry screen and on the
// address printout alike. Line 8 has none: each lays out the balance its own way.
constexpr std::string_view EntryLabel(int line) {
  constexpr std::string_view kLabels[] = {
      "  Name:         1) ", "  Address       2) ", "  Address       3) ", "  Address       4) ",
      "  Address       5) ", "  Billing Name  6) ", "  'RE' Line     7) ", "",
      "  Rate Version  9) ",
  };
  return kLabels[line - 1];
}

}  // namespace custaddr
