#include <gtest/gtest.h>

#include <string>

#include "ageing/ageing_file.h"
#include "ageing/period_amounts.h"
#include "files/encoding.h"
#include "support/client_fixture.h"

namespace custaddr::test {
namespace {

// A client record whose fields hold 1..12; the amounts of a period are its
// three fields, a period outside 1..4 reads period 1.
TEST(AgeingDecodingTest, AmountsOfAPeriod) {
  std::string record;
  for (int fieldNo = 1; fieldNo <= kAgeingFieldCount; ++fieldNo) record += EncodeDouble(fieldNo);
  const struct {
    int period;
    double startBalance, charges, credits;
  } kCases[] = {{1, 1, 5, 9}, {2, 2, 6, 10}, {4, 4, 8, 12}, {0, 1, 5, 9}, {7, 1, 5, 9}};
  for (const auto& c : kCases) {
    const PeriodAmounts amounts = DecodePeriodAmounts(record, c.period);
    EXPECT_EQ(amounts.startBalance, c.startBalance) << c.period;
    EXPECT_EQ(amounts.charges, c.charges) << c.period;
    EXPECT_EQ(amounts.credits, c.credits) << c.period;
    EXPECT_EQ(amounts.totalDue, c.startBalance + c.charges + c.credits) << c.period;
  }
  const AgeingState header = DecodeAgeingHeader(AgeingHeaderBytes(" 12", " 9", " 3"));
  EXPECT_EQ(header.lastUsedRecord, 12);
  EXPECT_EQ(header.inUseCount, 9);
  EXPECT_EQ(header.currentPeriod, 3);
  // A damaged counter reads as one beyond the 16-bit range on its side, as
  // the opening reads it before it compacts or rebuilds the file.
  const AgeingState damaged = DecodeAgeingHeader(AgeingHeaderBytes("9E9", "-9E9", "1E999"));
  EXPECT_EQ(damaged.lastUsedRecord, kLargestCounter + 1);
  EXPECT_EQ(damaged.inUseCount, kSmallestCounter - 1);
  EXPECT_EQ(damaged.currentPeriod, kLargestCounter + 1);
}

}  // namespace
}  // namespace custaddr::test
