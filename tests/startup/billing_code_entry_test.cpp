#include "startup/billing_code_entry.h"

#include <gtest/gtest.h>

#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

const std::string kZone(14, ' ');

class BillingCodeEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.WriteDiskDrive();
    harness.AddProgram("SUMVOX");
    harness.AddProgram("TARVOS");
  }
  Harness harness;
};

TEST_F(BillingCodeEntryTest, PromptShowsTheShadedFieldWithTheCursorOnItsFirstCell) {
  harness.Keys("\r");
  harness.Run();
  const int row = harness.FindRow("Billing Code File Name: ");
  ASSERT_EQ(row, 3) << harness.Dump();  // after the two blank lines
  EXPECT_EQ(harness.Row(row).substr(14, 31), "Billing Code File Name: " + std::string(7, '\xB0'));
  EXPECT_EQ(harness.screen().CursorRow(), row);
  EXPECT_EQ(harness.screen().CursorColumn(), 39);
}

TEST_F(BillingCodeEntryTest, FirstFailingCheckIsShownAndThePromptAsksAgain) {
  struct Case {
    const char* answer;
    const char* message;
  };
  const Case kCases[] = {
      {"ABCDEFGH", "*** TOO LONG ***"}, {"AB CD", "*** NO SPACES ***"}, {"AB\\CD", "*** NO BACKSLASHES ***"},
      {"AB.CD", "*** NO PERIODS ***"},  {"AB,CD", "*** NO COMMAS ***"}, {"AB/CD", "*** NO SLASHES ***"},
      {"AB:CD", "*** NO COLONS ***"},   {"A /B", "*** NO SPACES ***"},  {"ABCDEF/.", "*** TOO LONG ***"},
  };
  for (const auto& c : kCases) {
    Harness run;
    run.WriteDiskDrive();
    run.Keys(std::string("\r") + c.answer + "\r");
    run.Run();
    const int messageRow = run.FindRow(c.message);
    EXPECT_GT(messageRow, 0) << c.answer << "\n" << run.Dump();
    EXPECT_EQ(run.Row(messageRow).substr(14, std::string(c.message).size()), c.message) << c.answer;
    EXPECT_GT(run.FindRow("Billing Code File Name: "), messageRow) << c.answer;
    EXPECT_EQ(run.FindRow("--- WAIT ---"), 0) << c.answer;
  }
}

TEST_F(BillingCodeEntryTest, SevenCharactersAreAcceptedAndLowerCaseIsUpperCased) {
  harness.Keys("\rabcdefg\r");
  harness.Run();
  EXPECT_EQ(harness.module.clientFiles.billingCodeName, "ABCDEFG");
  EXPECT_NE(harness.FindRow("--- WAIT ---"), 0);
}

TEST_F(BillingCodeEntryTest, EmptyAnswerGoesBackToTheKeyLinesWithoutTheTitle) {
  harness.Keys("\r\r");
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "   M  MAIN Menu") << harness.Dump();
  EXPECT_EQ(harness.FindRow("CUSTOMER ADDRESS MODULE"), 0);
}

TEST_F(BillingCodeEntryTest, MissingSubtotalsComeFirstAndHandOverToSumvox) {
  harness.Keys("\rabc\r");  // neither ABC.TOT nor ABC0.CDE exists
  harness.Run();
  const int first = harness.FindRow("*** YOUR FILE OF SUBTOTALS");
  ASSERT_GT(first, 0) << harness.Dump();
  EXPECT_EQ(harness.Line(first), kZone + "*** YOUR FILE OF SUBTOTALS 'B:ABC.TOT' NOT FOUND! ***");
  EXPECT_EQ(harness.Line(first + 2), kZone + "   ABC  BILLING CODE NAME");
  EXPECT_EQ(harness.Line(first + 6), kZone + "UNDER THE BILLING CODE NAME: 'ABC'");
  EXPECT_EQ(harness.Line(first + 8), kZone + "  -----  PRESS RETURN NOW -----");

  Harness run;
  run.WriteDiskDrive();
  run.AddProgram("SUMVOX");
  run.Keys("\rabc\rANYTHING\r");
  const Outcome outcome = run.Run();
  EXPECT_EQ(outcome.kind, Outcome::Kind::kChain);
  EXPECT_EQ(outcome.program.filename(), "SUMVOX");
}

TEST_F(BillingCodeEntryTest, MissingBillingCodesHandOverToTarvos) {
  harness.folder.Write("ABC.TOT", "");
  harness.Keys("\rABC\r");
  harness.Run();
  const int first = harness.FindRow("*** YOUR B:ABC FILE OF BILLING CODES NOT FOUND! ***");
  ASSERT_GT(first, 0) << harness.Dump();
  EXPECT_EQ(harness.Line(first + 4), kZone + "   ABC  BILLING CODE NAME.");
  EXPECT_EQ(harness.Line(first + 9), kZone + "     -----  PRESS RETURN NOW -----");

  Harness run;
  run.WriteDiskDrive();
  run.AddProgram("TARVOS");
  run.folder.Write("ABC.TOT", "");
  run.Keys("\rABC\r\r");
  const Outcome outcome = run.Run();
  EXPECT_EQ(outcome.program.filename(), "TARVOS");
}

}  // namespace
}  // namespace custaddr::test
