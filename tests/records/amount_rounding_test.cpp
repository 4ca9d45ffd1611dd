#include "records/amount_rounding.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace custaddr {
namespace {

TEST(RoundAmountTest, RoundsToCentsByBothRules) {
  struct Case {
    double amount;
    double rounded;
  };
  const Case kCases[] = {
      // Up to 320: the hundredfold double, halfway to even.
      {0.125, 0.12},
      {0.375, 0.38},
      {1.005, 1},
      {12.345, 12.34},
      {2.675, 2.68},
      {320, 320},
      {-0.125, -0.12},
      {-320, -320},
      // Above 320: the first three decimals of the text form.
      {1000.125, 1000.12},
      {1000.135, 1000.14},
      {1234.565, 1234.56},
      {1234.575, 1234.58},
      {1234.5678, 1234.57},
      {1000.1, 1000.1},
      {1000.05, 1000.05},
      {500.0049, 500},
      {-1234.565, -1234.56},
      // A carry into the whole amount.
      {1000.9951, 1001},
      {-1000.996, -1001},
      {999.9999999, 1000},
      // Whole amounts stay as they are.
      {5000, 5000},
      {-5000, -5000},
      // The exponent form holds no cents.
      {1.5e20, 1.5e20},
      {DBL_MAX, DBL_MAX},
  };
  for (const Case& c : kCases) EXPECT_EQ(RoundAmount(c.amount), c.rounded) << c.amount;
}

TEST(RoundAmountTest, NoNumberStaysNoNumber) {
  EXPECT_TRUE(std::isnan(RoundAmount(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(RoundAmount(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(HeldCreditsTest, CreditsAreHeldNegativeWhicheverSignTheyCameWith) {
  EXPECT_EQ(HeldCredits(12.5), -12.5);
  EXPECT_EQ(HeldCredits(-12.5), -12.5);
  EXPECT_EQ(HeldCredits(0.0), 0.0);
}

}  // namespace
}  // namespace custaddr
