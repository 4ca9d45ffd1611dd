#include "printing/billing_name_printout.h"

#include <gtest/gtest.h>

#include "printing/printing_fixture.h"
#include "text/dos_error.h"

namespace custaddr::test {
namespace {

// The names of N001.. as the list prints them, from `first` to `last`.
std::string NameLines(int first, int last) {
  std::string lines;
  for (const Client& client : NumberedClients(last)) {
    if (std::stoi(client.billingName.substr(1)) >= first) lines += NameLine(client.billingName);
  }
  return lines;
}

// Opens ACME, then P on the module menu, the choice on the print menu and
// RETURN at the set-up prompt.
void StartPrintout(Harness& harness, const std::vector<Client>& clients, std::string_view choice) {
  WriteClients(harness, clients);
  harness.Keys("\rACME\rP");
  harness.Keys(choice);
  harness.Keys("\r");
}

TEST(BillingNamePrintoutTest, PagesOfFiftyFourNamesWithFootersAndAFinalFormFeed) {
  struct Case {
    const char* what;
    int names;
    std::string bytes;
  };
  const Case kCases[] = {
      {"an empty index ejects one page", 0, std::string(kFormFeed)},
      {"one name", 1, NameLines(1, 1) + std::string(kFormFeed)},
      {"exactly one page: its footer, then an empty page", 54,
       NameLines(1, 54) + " \r\n" + PageFooter(1) + std::string(kFormFeed)},
      {"the 55th name on the second line of page 2, without a footer", 55,
       NameLines(1, 54) + " \r\n" + PageFooter(1) + NameLines(55, 55) + std::string(kFormFeed)},
      {"two full pages", 108,
       NameLines(1, 54) + " \r\n" + PageFooter(1) + NameLines(55, 108) + " \r\n" + PageFooter(2) +
           std::string(kFormFeed)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    StartPrintout(harness, NumberedClients(c.names), "B");
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    EXPECT_EQ(harness.printerPort.Bytes(), c.bytes);
    EXPECT_EQ(harness.printerPort.Printouts(), 1) << "one print job";
    EXPECT_FALSE(harness.printerPort.JobOpen());
    // Back at the print menu on a cleared screen.
    EXPECT_EQ(harness.Line(1), "") << harness.Dump();
    EXPECT_EQ(harness.Line(2), "  C  Print Addresses CONTINUOUSLY");
  }
}

TEST(BillingNamePrintoutTest, SetUpPromptWaitsForReturnAndIgnoresWhatIsTyped) {
  Harness harness;
  WriteClients(harness, NumberedClients(2));
  harness.Keys("\rACME\rPB");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.Line(1), kZone + "B") << harness.Dump();
  EXPECT_EQ(harness.Line(2), "  *** SET PAPER, TURN ON PRINTER.  PRESS RETURN WHEN READY ***");
  EXPECT_EQ(harness.screen().CursorRow(), 3);
  EXPECT_EQ(harness.screen().CursorColumn(), 5);
  EXPECT_EQ(harness.printerPort.Bytes(), "") << "nothing printed before RETURN";

  Harness typed;
  StartPrintout(typed, NumberedClients(2), "B");
  typed.Keys("ready\r");
  EXPECT_EQ(typed.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(typed.printerPort.Bytes(), NameLines(1, 2) + std::string(kFormFeed));
}

TEST(BillingNamePrintoutTest, TheAbortHintIsOnTheScreenWhileThePrinterWorks) {
  Harness harness;
  StartPrintout(harness, NumberedClients(120), "B");
  std::vector<std::string> shownAtWrites;
  harness.printerPort.onWrite = [&](std::string_view) { shownAtWrites.push_back(harness.Shown().Row(1)); };
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);

  ASSERT_EQ(shownAtWrites.size(), 4u) << "one write per page, then the final form feed";
  for (int page = 0; page < 3; ++page) {
    EXPECT_EQ(shownAtWrites[page], Padded(kZone + "Press  A  To Abort Print", 80)) << page;
  }
  EXPECT_EQ(shownAtWrites[3], std::string(80, ' ')) << "the form feed goes out once the screen is cleared";
}

TEST(BillingNamePrintoutTest, AKeyTypedWhilePrintingAbandonsWithoutAFormFeed) {
  for (const char* key : {"a", "A"}) {
    SCOPED_TRACE(key);
    Harness harness;
    StartPrintout(harness, NumberedClients(10), "B");
    harness.IdlePolls(2);
    harness.Keys(key);
    std::string shownAtWrite;
    harness.printerPort.onWrite = [&](std::string_view) { shownAtWrite = harness.Shown().Row(1); };
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    EXPECT_EQ(harness.printerPort.Bytes(), NameLines(1, 3)) << "the third poll sees the key";
    EXPECT_EQ(shownAtWrite, std::string(80, ' ')) << "the lines printed go out once the hint is gone";
    EXPECT_EQ(harness.printerPort.Printouts(), 1);
    EXPECT_EQ(harness.module.print.lastAbortKey, "A");
    // The print menu follows on a cleared screen.
    EXPECT_EQ(harness.Line(1), "") << harness.Dump();
    EXPECT_EQ(harness.Line(2), "  C  Print Addresses CONTINUOUSLY");
  }
}

TEST(BillingNamePrintoutTest, OtherKeysTypedWhilePrintingAreDropped) {
  Harness harness;
  StartPrintout(harness, NumberedClients(5), "B");
  harness.Keys("xQ ");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.printerPort.Bytes(), NameLines(1, 5) + std::string(kFormFeed));
}

TEST(BillingNamePrintoutTest, ChangePaperPauseAfterEveryPage) {
  struct Case {
    const char* what;
    std::string keysAtPause;
    std::string bytes;
    bool atMenu;  // else still at the pause
  };
  const std::string firstPage = NameLines(1, 54) + " \r\n" + PageFooter(1);
  const std::string bothPages = firstPage + NameLines(55, 60) + std::string(kFormFeed);
  const Case kCases[] = {
      {"RETURN prints the next page", "\r", bothPages, true},
      {"a abandons", "a", firstPage, true},
      {"A abandons", "A", firstPage, true},
      {"another key shows the pause again in its place", "x", firstPage, false},
      {"and RETURN then goes on", "x \r", bothPages, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    StartPrintout(harness, NumberedClients(60), "P");
    harness.KeysAtNextWait(c.keysAtPause);
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    EXPECT_EQ(harness.printerPort.Bytes(), c.bytes);
    if (c.atMenu) {
      EXPECT_EQ(harness.printerPort.Printouts(), 1);
      EXPECT_FALSE(harness.printerPort.JobOpen());
      EXPECT_EQ(harness.Line(1), "") << "the menu on a cleared screen\n" << harness.Dump();
      EXPECT_EQ(harness.Line(2), "  C  Print Addresses CONTINUOUSLY");
      continue;
    }
    EXPECT_EQ(harness.Line(1), "") << harness.Dump();
    EXPECT_EQ(harness.Line(2), kZone + "***  CHANGE PAPER THEN PRESS RETURN TO CONTINUE ***");
    EXPECT_EQ(harness.Row(3), Padded(kZone + "Press A  To Abort     ", 80));
    EXPECT_EQ(harness.Line(4), "");
  }
}

TEST(BillingNamePrintoutTest, PausingPrintoutShowsNoAbortHintAndKeepsThePauseOnScreen) {
  Harness harness;
  StartPrintout(harness, NumberedClients(60), "P");
  harness.KeysAtNextWait("\r");
  std::vector<std::string> shownAtWrites;
  harness.printerPort.onWrite = [&](std::string_view) {
    shownAtWrites.push_back(harness.Shown().Row(1) + harness.Shown().Row(2));
  };
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);

  // The first page prints on the screen the set-up prompt left cleared; the
  // second below the pause, and the final form feed on a cleared screen.
  ASSERT_EQ(shownAtWrites.size(), 3u);
  EXPECT_EQ(shownAtWrites[0], std::string(160, ' '));
  EXPECT_EQ(shownAtWrites[1],
            std::string(80, ' ') + Padded(kZone + "***  CHANGE PAPER THEN PRESS RETURN TO CONTINUE ***", 80));
  EXPECT_EQ(shownAtWrites[2], std::string(160, ' '));
}

TEST(BillingNamePrintoutTest, PassesOverRemovedNamesToTheNamesAfterThem) {
  Harness harness;
  const std::vector<Client> clients = {{.billingName = "ABC"},
                                       {.billingName = "ZED"},
                                       {.billingName = kRemoved},
                                       {.billingName = "~B"},
                                       {.billingName = "\202COLE"}};
  StartPrintout(harness, clients, "B");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.printerPort.Bytes(), NameLine("ABC") + NameLine("ZED") + NameLine("~B") +
                                             AsPrinted(NameLine("\202COLE")) + std::string(kFormFeed));
}

TEST(BillingNamePrintoutTest, AnUnsortedIndexIsSortedFirst) {
  Harness harness;
  std::vector<Client> clients = {
      {.billingName = "SMITH"}, {.billingName = "ADAMS"}, {.billingName = "JONES"}};
  WriteClients(harness, clients, "U ");
  harness.Keys("\rACME\rPB\r");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.printerPort.Bytes(),
            NameLine("ADAMS") + NameLine("JONES") + NameLine("SMITH") + std::string(kFormFeed));
  EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSortState, 'S');
}

TEST(BillingNamePrintoutTest, PrinterErrorReachesTheErrorTrapAndClosesTheJob) {
  for (const int error : {dos_error::kDeviceTimeout, dos_error::kDeviceFault, dos_error::kOutOfPaper}) {
    SCOPED_TRACE(error);
    Harness harness;
    StartPrintout(harness, NumberedClients(60), "B");
    const std::string before = ClientFileBytes(harness);
    int writes = 0;
    harness.printerPort.onWrite = [&](std::string_view) {
      if (++writes == 2) throw DosError(error);
    };
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    EXPECT_EQ(harness.Line(1), kZone + "*** ERROR NO.  " + std::to_string(error) + "  AT LINE NO.  720  ***")
        << harness.Dump();
    EXPECT_EQ(harness.Line(3), kZone + "   M  MAIN Menu");
    EXPECT_EQ(harness.printerPort.Bytes(), NameLines(1, 54) + " \r\n" + PageFooter(1))
        << "the first page printed, the second failed";
    EXPECT_FALSE(harness.printerPort.JobOpen()) << "no job left open";
    EXPECT_EQ(ClientFileBytes(harness), before);
  }
}

}  // namespace
}  // namespace custaddr::test
