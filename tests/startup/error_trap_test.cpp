#include "startup/error_trap.h"

#include <gtest/gtest.h>

#include "console/screen_lines.h"
#include "console/text.h"
#include "run/locations.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

TEST(ErrorTrapTest, GeneralErrorLineNamesTheNumberAndTheLocation) {
  Harness harness;
  harness.screen().PrintText("OLD TEXT");
  const Next next = ErrorTrap(harness.module, 61, 12);
  EXPECT_EQ(next.step, Step::kOpeningKeyLines);
  EXPECT_EQ(harness.Line(1), std::string(14, ' ') + "*** ERROR NO.  61  AT LINE NO.  12  ***");
  EXPECT_EQ(harness.screen().CursorRow(), 2);
}

TEST(ErrorTrapTest, ConfigurationStepHandsOverToZentra) {
  Harness harness;
  harness.AddProgram("ZENTRA");
  const Next next = ErrorTrap(harness.module, 53, location::kConfiguration);
  EXPECT_EQ(next.step, Step::kChained);
  EXPECT_EQ(harness.module.chainProgram.filename(), "ZENTRA");
}

TEST(ErrorTrapTest, ReturnAfterTheErrorLineAsksForTheBillingCodeName) {
  Harness harness;
  harness.WriteDiskDrive("B\r\n40\r\n1\r\n");
  harness.Keys("\r");
  harness.Run();
  EXPECT_NE(harness.FindRow("Billing Code File Name: "), 0) << harness.Dump();
}

TEST(NormaliseInputTest, UpperCasesAndDropsBlanksAndControlCharacters) {
  struct Case {
    std::string answer;
    std::string cleaned;
  };
  const Case kCases[] = {
      {"l", "L"},
      {" a b", "AB"},
      {"\r", ""},
      {"", ""},
      {"x\x01y\x7F", "XY\x7F"},
      {"\x82\xE1~|", "\x82\xE1~|"},  // codes 127 and above are kept as they are
  };
  for (const auto& c : kCases) EXPECT_EQ(NormaliseInput(c.answer), c.cleaned) << c.answer;
}

TEST(NoticesTest, TooLongAndFileEmptyAreFramedByBlankLines) {
  Harness harness;
  ShowTooLong(harness.screen());
  ShowFileEmpty(harness.screen());
  EXPECT_EQ(harness.Line(2), std::string(14, ' ') + "*** TOO LONG ***");
  EXPECT_EQ(harness.Line(5), std::string(14, ' ') + "*** FILE NOW EMPTY ***");
  EXPECT_EQ(harness.Row(1).substr(0, 1), " ");
  EXPECT_EQ(harness.screen().CursorRow(), 7);
}

}  // namespace
}  // namespace custaddr::test
