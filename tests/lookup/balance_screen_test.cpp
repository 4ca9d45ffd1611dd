#include "lookup/balance_screen.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "lookup/lookup_fixture.h"

namespace custaddr::test {
namespace {

void BalanceOfSmith(Harness& harness, std::string_view keys) {
  harness.Keys(kOpenAcmeAndLookUp);
  harness.Keys("SMITH\r8");
  harness.Keys(keys);
  harness.Run();
}

std::string AmountLine(std::string_view text, std::string_view label, std::string_view amount) {
  return kZone + " " + std::string(text) + std::string(label) + ": " + std::string(amount);
}

TEST(BalanceScreenTest, ThirteenRowsWithStartUpForAnUnsetDate) {
  Harness harness;
  Acme acme(harness, {"SMITH"});
  acme.SetAgeingDouble(3, 1, 100.0);
  acme.SetAgeingDouble(3, 5, 25.5);
  acme.SetAgeingDouble(3, 9, -40.0);
  BalanceOfSmith(harness, "");
  const std::string kRows[] = {
      "",
      "",
      kZone + "Client: SMITH",
      "",
      AmountLine("1)    Bal. At Start Of Bill Ending ", "Start Up", "    100.00"),
      AmountLine("2)  - Total Credits On Bill Ending ", "Start Up", "    -40.00"),
      AmountLine("3)  + Total Charges On Bill Ending ", "Start Up", "     25.50"),
      AmountLine("    = Total Due As Of Bill Ending  ", "Start Up", "     85.50"),
      "",
      kZone + "   1, 2 or 3 To Change",
      kZone + "   RETURN Or SPACE When Done",
      "",
      "",
  };
  for (int row = 1; row <= 13; ++row) EXPECT_EQ(harness.Line(row), kRows[row - 1]) << harness.Dump();
  EXPECT_EQ(harness.screen().CursorRow(), 13);
  EXPECT_EQ(harness.screen().CursorColumn(), 16);
  EXPECT_EQ(harness.module.periodDateLabel, "Start Up");
}

TEST(BalanceScreenTest, TheBillEndingDateOfTheCurrentPeriod) {
  struct Case {
    const char* currentPeriod;
    int firstField;  // of the date's three numbers in record 2: the period, then 4 and 8 on
  };
  const Case kCases[] = {{" 2", 2}, {" 4", 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.currentPeriod);
    Harness harness;
    Acme acme(harness, {"SMITH"});
    acme.SetAgeingText(1, 3, c.currentPeriod);
    for (int fieldNo = 1; fieldNo <= 12; ++fieldNo) acme.SetAgeingText(2, fieldNo, " 9");
    acme.SetAgeingText(2, c.firstField, " 12");
    acme.SetAgeingText(2, c.firstField + 4, " 5");
    acme.SetAgeingText(2, c.firstField + 8, " 87");
    BalanceOfSmith(harness, "");
    EXPECT_EQ(harness.Line(5), AmountLine("1)    Bal. At Start Of Bill Ending ", "12-5-87 ", "      0.00"))
        << harness.Dump();
  }
}

TEST(BalanceScreenTest, AmountsAreStoredOnlyOnLeavingAndOnlyInTheCurrentPeriod) {
  for (const int period : {2, 4}) {
    SCOPED_TRACE(period);
    const std::string currentPeriod = " " + std::to_string(period);
    Harness harness;
    Acme acme(harness, {"SMITH", "TAYLOR"});
    acme.SetAgeingText(1, 3, currentPeriod);
    for (int fieldNo = 1; fieldNo <= 12; ++fieldNo) acme.SetAgeingDouble(3, fieldNo, fieldNo);
    const std::string before = acme.AgeingRecord(3);
    BalanceOfSmith(harness, "11 234.565\r240\r312.25\rx");
    EXPECT_EQ(acme.AgeingRecord(3), before) << "nothing is written before RETURN or SPACE";
    EXPECT_EQ(harness.Line(8), AmountLine("    = Total Due As Of Bill Ending  ", "Start Up", "  1,206.81"))
        << harness.Dump();

    Harness stored;
    Acme acme2(stored, {"SMITH", "TAYLOR"});
    acme2.SetAgeingText(1, 3, currentPeriod);
    for (int fieldNo = 1; fieldNo <= 12; ++fieldNo) acme2.SetAgeingDouble(3, fieldNo, fieldNo);
    const std::string taylor = acme2.AgeingRecord(4);
    BalanceOfSmith(stored, "11 234.565\r240\r312.25\r\r");
    EXPECT_EQ(acme2.AgeingDouble(3, period), 1234.56);
    EXPECT_EQ(acme2.AgeingDouble(3, period + 4), 12.25);
    EXPECT_EQ(acme2.AgeingDouble(3, period + 8), -40.0);
    for (int fieldNo = 1; fieldNo <= 12; ++fieldNo) {
      if (fieldNo % 4 == period % 4) continue;
      EXPECT_EQ(acme2.AgeingDouble(3, fieldNo), fieldNo);
    }
    EXPECT_EQ(acme2.AgeingRecord(4), taylor) << "the next client's record";
    EXPECT_EQ(stored.Line(8), "  Present Bal   8)  $1,206.81") << stored.Dump();
  }
}

TEST(BalanceScreenTest, TypedAmountsReadAsTheirLeadingNumber) {
  struct Case {
    std::string keys;
    int fieldNo;  // in period 1
    double stored;
  };
  const Case kCases[] = {
      {"225\r", 9, -25},  // credits are held negative
      {"2-25\r", 9, -25},
      {"3$5\r", 5, 0},                // no number in front
      {"31,200\r", 5, 1},             // a comma ends the number
      {"3123456789\r", 5, 12345678},  // eight characters count
      {"3-\r", 5, 0},
      {"31E999\r", 5, DBL_MAX},     // an overflow gives the largest number
      {"11 234.56\r", 1, 1234.56},  // blanks are removed
      {"3\r", 5, 7},                // an empty line changes nothing
      {"q", 5, 7},                  // nor does another key
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    Harness harness;
    Acme acme(harness, {"SMITH"});
    acme.SetAgeingDouble(3, 5, 7);
    BalanceOfSmith(harness, c.keys + " ");
    EXPECT_EQ(acme.AgeingDouble(3, c.fieldNo), c.stored) << harness.Dump();
    EXPECT_NE(harness.FindRow("  Present Bal   8) "), 0) << "the entry screen again";
  }
}

TEST(BalanceScreenTest, TheAmountPromptFollowsTheKeyPrompt) {
  Harness harness;
  Acme acme(harness, {"SMITH"});
  BalanceOfSmith(harness, "3");
  EXPECT_EQ(harness.Line(13), std::string(28, ' ') + "New Amount For No. 3   $") << harness.Dump();
}

}  // namespace
}  // namespace custaddr::test
