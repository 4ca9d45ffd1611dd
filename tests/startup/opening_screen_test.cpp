#include "startup/opening_screen.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace custaddr::test {
namespace {

const std::string kZone(14, ' ');

class OpeningScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { harness.WriteDiskDrive(); }
  Harness harness;
};

TEST_F(OpeningScreenTest, ShowsTheTitleAndTheKeyLinesWithTheCursorInColumn16) {
  harness.Run();
  EXPECT_EQ(harness.Line(1), "");
  EXPECT_EQ(harness.Line(2), kZone + "   CUSTOMER ADDRESS MODULE");
  EXPECT_EQ(harness.Line(3), "");
  EXPECT_EQ(harness.Line(4), kZone + "   M  MAIN Menu");
  EXPECT_EQ(harness.Line(5), kZone + "   X  EXIT To The Operating System");
  EXPECT_EQ(harness.Line(6), "");
  EXPECT_EQ(harness.Line(7), kZone + "   RETURN  To Continue");
  EXPECT_EQ(harness.screen().CursorRow(), 8);
  EXPECT_EQ(harness.screen().CursorColumn(), 16);
  EXPECT_EQ(harness.screen().At(2, 18).attribute, 0x1F);  // bright white on blue
}

TEST_F(OpeningScreenTest, KeysLeaveOrComeBack) {
  struct Case {
    const char* keys;
    Outcome::Kind outcome;
  };
  const Case kCases[] = {
      {"X", Outcome::Kind::kExit},  {"x", Outcome::Kind::kExit},        {"M", Outcome::Kind::kChain},
      {"m", Outcome::Kind::kChain}, {"q", Outcome::Kind::kScriptEnded},
  };
  for (const auto& c : kCases) {
    Harness run;
    run.WriteDiskDrive();
    run.AddProgram("ZENTRA");
    run.Keys(c.keys);
    EXPECT_EQ(run.Run().kind, c.outcome) << c.keys;
  }
}

TEST_F(OpeningScreenTest, AnyOtherKeyShowsTheScreenAgainFromItsTitle) {
  harness.Keys("q");
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "   CUSTOMER ADDRESS MODULE");
  EXPECT_EQ(harness.FindRow("CUSTOMER"), 2);  // cleared first: shown once
}

TEST_F(OpeningScreenTest, FunctionKeyIsIgnoredWithItsScanCode) {
  harness.Keys(std::string("\0\x3B", 2));  // F1: code 0, then scan code 59 (";")
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "   CUSTOMER ADDRESS MODULE");
}

TEST_F(OpeningScreenTest, MWithoutZentraShowsError53AndTheKeyLines) {
  harness.Keys("M");
  harness.Run();
  EXPECT_EQ(harness.Line(1), kZone + "*** ERROR NO.  53  AT LINE NO.  40  ***");
  EXPECT_EQ(harness.Line(3), kZone + "   M  MAIN Menu");
}

TEST_F(OpeningScreenTest, ExitLeavesTheScreenClearAndNoFileOpen) {
  harness.Keys("X");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kExit);
  EXPECT_EQ(harness.Line(2), "");
  EXPECT_FALSE(harness.files.IsOpen(1));
}

}  // namespace
}  // namespace custaddr::test
