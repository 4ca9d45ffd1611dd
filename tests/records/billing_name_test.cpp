#include "records/billing_name.h"

#include <gtest/gtest.h>

#include <string>

namespace custaddr {
namespace {

TEST(BillingNameTest, TypedTextIsNormalisedAndPadded) {
  struct Case {
    std::string typed;
    std::string stored;
  };
  const Case kCases[] = {
      {"smith & co", "SMITH&CO    "},
      {"   ", "            "},
      {"a\tb\x7f\x81", std::string("AB\x7f\x81") + "        "},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(NormalisedBillingName(c.typed), c.stored) << c.typed;
    EXPECT_TRUE(IsNormalisedBillingName(c.stored)) << c.stored;
  }
  EXPECT_EQ(PaddedBillingName("SMITH"), "SMITH       ");
  EXPECT_EQ(PaddedBillingName("ABCDEFGHIJKLMN"), "ABCDEFGHIJKL");
}

TEST(BillingNameTest, OnlyTheNormalisedFormCountsAsStored) {
  const std::string kNames[] = {"Smith       ", "SMITH CO    ", std::string("AB\0", 3) + "         ",
                                "SMITH"};
  for (const std::string& name : kNames) EXPECT_FALSE(IsNormalisedBillingName(name)) << name;
}

TEST(BillingNameTest, LengthIsCountedAsTyped) {
  EXPECT_FALSE(BillingNameTooLong("ABCDEFGHIJKL"));
  // Eleven characters once normalised, fourteen as typed.
  EXPECT_TRUE(BillingNameTooLong("AB CD EF GH IJ"));
}

TEST(BillingNameTest, TheRemovalMarkerReadsAsRemoved) {
  EXPECT_TRUE(MarksRemovedName(NormalisedBillingName("||||||||.|||")));
  EXPECT_FALSE(MarksRemovedName(NormalisedBillingName("||||||||.||")));
}

}  // namespace
}  // namespace custaddr
