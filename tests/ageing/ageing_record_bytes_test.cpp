#include "ageing/ageing_record_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "files/encoding.h"
#include "support/client_fixture.h"

namespace custaddr::test {
namespace {

// A client record whose fields hold 1..12; the amounts of a period are its
// three fields, a period outside 1..4 reads period 1.
TEST(AgeingRecordBytesTest, AmountsOfAPeriod) {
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
  const AgeingHeaderFields header = DecodeAgeingHeader(AgeingHeaderBytes(" 12", " 9", " 3"));
  EXPECT_EQ(header.lastUsedRecord, 12);
  EXPECT_EQ(header.inUseCount, 9);
  EXPECT_EQ(header.currentPeriod, 3);
}

}  // namespace
}  // namespace custaddr::test
