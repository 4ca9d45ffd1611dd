#include "records/billing_code_name.h"

#include <utility>

namespace custaddr {

namespace {

constexpr std::pair<char, CodeNameFault> kRefused[] = {
    {' ', CodeNameFault::kBlank}, {'\\', CodeNameFault::kBackslash}, {'.', CodeNameFault::kPeriod},
    {',', CodeNameFault::kComma}, {'/', CodeNameFault::kSlash},      {':', CodeNameFault::kColon},
};

}  // namespace

std::optional<CodeNameFault> CheckBillingCodeName(std::string_view typed) {
  if (typed.empty()) return CodeNameFault::kEmpty;
  if (typed.size() > kBillingCodeNameLength) return CodeNameFault::kTooLong;
  for (const auto& [character, fault] : kRefused) {
    if (typed.find(character) != std::string_view::npos) return fault;
  }
  return std::nullopt;
}

}  // namespace custaddr
