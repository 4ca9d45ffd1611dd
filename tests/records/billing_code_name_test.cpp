#include "records/billing_code_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace custaddr {
namespace {

TEST(BillingCodeNameTest, TheFirstFailedCheckIsTold) {
  struct Case {
    std::string typed;
    std::optional<CodeNameFault> fault;
  };
  const Case kCases[] = {
      {"ACME", std::nullopt},
      {"ABCDEFG", std::nullopt},
      {"acme", std::nullopt},
      {"", CodeNameFault::kEmpty},
      {"ABCDEFGH", CodeNameFault::kTooLong},
      {"AB CD/.", CodeNameFault::kBlank},
      {"A\\B", CodeNameFault::kBackslash},
      {"A.B,", CodeNameFault::kPeriod},
      {"A,B/", CodeNameFault::kComma},
      {"A/B:", CodeNameFault::kSlash},
      {"A:B", CodeNameFault::kColon},
  };
  for (const Case& c : kCases) EXPECT_EQ(CheckBillingCodeName(c.typed), c.fault) << c.typed;
}

}  // namespace
}  // namespace custaddr
