#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace custaddr {

// The client files are named after the billing code name, so it must make a
// DOS name: at most 7 characters (one more, "0.CDE", names the billing codes
// file) and none that would break the name.
inline constexpr std::size_t kBillingCodeNameLength = 7;

enum class CodeNameFault { kEmpty, kTooLong, kBlank, kBackslash, kPeriod, kComma, kSlash, kColon };

// The first check a billing code name fails, as typed (before normalising):
// empty, too long, then the refused characters in the order above; none
// when it passes.
std::optional<CodeNameFault> CheckBillingCodeName(std::string_view typed);

}  // namespace custaddr
