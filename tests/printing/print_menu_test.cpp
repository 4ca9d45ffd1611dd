#include "printing/print_menu.h"

#include <gtest/gtest.h>

#include "console/input_helpers.h"
#include "printing/printing_fixture.h"

namespace custaddr::test {
namespace {

const char* const kMenu[] = {
    "",
    "  C  Print Addresses CONTINUOUSLY",
    "  O  Print Addresses ONE Page At A Time",
    "  B  Print BILLING Names Continuously",
    "  P  Print Billing Names and PAUSE Between Pages",
    "",
    "  RETURN  To Return to Previous Menu",
};

// The menu's seven lines from this row on, and the cursor after four blanks below them.
void ExpectMenuFrom(Harness& harness, int row) {
  for (const char* line : kMenu) EXPECT_EQ(harness.Line(row++), line) << harness.Dump();
  EXPECT_EQ(harness.Row(row).substr(0, 5), "     ");
  EXPECT_EQ(harness.screen().CursorRow(), row);
  EXPECT_EQ(harness.screen().CursorColumn(), 5);
}

void OpenAcmePrintMenu(Harness& harness) {
  WriteClients(harness, NumberedClients(3));
  harness.Keys("\rACME\rp");
}

TEST(PrintMenuTest, ModuleMenuPShowsTheMenuInPrintMode) {
  Harness harness;
  OpenAcmePrintMenu(harness);
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  ExpectMenuFrom(harness, 1);
  EXPECT_TRUE(harness.module.printMode);
  EXPECT_FALSE(harness.module.print.pausePerPage);
}

TEST(PrintMenuTest, ReturnGoesBackToTheModuleMenuWithPrintModeOff) {
  Harness harness;
  OpenAcmePrintMenu(harness);
  harness.Keys("\r");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.Line(2), kZone + "A  ADD New Names & Addresses") << harness.Dump();
  EXPECT_FALSE(harness.module.printMode);
}

TEST(PrintMenuTest, AnUnknownKeyStaysOnTheFirstLineAboveTheMenu) {
  for (const char* keys : {"q", "x", " ", "\x1b", "qz"}) {
    SCOPED_TRACE(testing::PrintToString(keys));
    Harness harness;
    OpenAcmePrintMenu(harness);
    harness.Keys(keys);
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    const std::string last = NormaliseInput(std::string_view(keys).substr(std::string_view(keys).size() - 1));
    EXPECT_EQ(harness.Line(1), last.empty() ? "" : kZone + last) << harness.Dump();
    ExpectMenuFrom(harness, 2);
    EXPECT_EQ(harness.printerPort.Bytes(), "");
  }
}

TEST(PrintMenuTest, AfterAnAbandonedPrintoutTheMenuIsOnACleanScreen) {
  Harness harness;
  OpenAcmePrintMenu(harness);
  harness.Keys("B\rA");  // A typed during the printout
  harness.KeysAtNextWait("q");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.printerPort.Bytes(), NameLine("N001"));
  // The unknown key after the abort shows the menu below it, without clearing.
  EXPECT_EQ(harness.Line(1), kZone + "Q") << harness.Dump();
  ExpectMenuFrom(harness, 2);
}

TEST(PrintMenuTest, AfterANaturalEndTheMenuFollowsTheClearedScreen) {
  Harness harness;
  OpenAcmePrintMenu(harness);
  harness.Keys("B\r");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  ExpectMenuFrom(harness, 1);
  EXPECT_FALSE(harness.module.print.pausePerPage);
  EXPECT_EQ(harness.module.print.pageNumber, 0) << "the counters start afresh";
}

}  // namespace
}  // namespace custaddr::test
