#include "printing/address_printout.h"

#include <gtest/gtest.h>

#include "printing/printing_fixture.h"
#include "support/faulty_disk.h"
#include "text/dos_error.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

// The ten lines of a client in form E, with its amount as line 8 shows it.
std::string EverythingBlock(const Client& client, std::string_view amount) {
  const char* const labels[] = {"  Name:         1) ", "  Address       2) ", "  Address       3) ",
                                "  Address       4) ", "  Address       5) "};
  const std::size_t widths[] = {28, 25, 25, 25, 25};
  std::string block;
  for (int line = 0; line < 5; ++line)
    block += kZone + labels[line] + Padded(client.lines[line], widths[line]) + "\r\n";
  block += kZone + "  Billing Name  6) " + Padded(client.billingName, 12) + "\r\n";
  block += kZone + "  'RE' Line     7) " + Padded(client.reLine, 32) + "\r\n";
  block += "                Present Bal:  8) " + std::string(amount) + "\r\n";
  block += kZone + "  Rate Version  9) " + Padded(client.rateVersion, 1) + "\r\n";
  return block + " \r\n";
}

const std::string kZeroAmount = "     $0.00";

std::string EverythingBlocks(const std::vector<Client>& clients, std::size_t first, std::size_t last) {
  std::string blocks;
  for (std::size_t i = first; i <= last; ++i) blocks += EverythingBlock(clients[i - 1], kZeroAmount);
  return blocks;
}

// The address lines of a client in form O: those without "@", then two blank lines.
std::string AddressBlock(const Client& client) {
  const std::size_t widths[] = {28, 25, 25, 25, 25};
  std::string block;
  for (int line = 0; line < 5; ++line) {
    if (client.lines[line].starts_with('@')) continue;
    block += kZone + Padded(client.lines[line], widths[line]) + "\r\n";
  }
  return block + " \r\n \r\n";
}

// ACME's clients, then the module menu's P, the print menu's choice, the
// look-up text, the form and RETURN at the set-up prompt.
void StartAddressPrintout(Harness& harness, const std::vector<Client>& clients, std::string_view choice,
                          std::string_view lookUp, std::string_view form) {
  WriteClients(harness, clients);
  harness.Keys("\rACME\rP");
  harness.Keys(choice);
  harness.Keys(lookUp);
  harness.Keys("\r");
  harness.Keys(form);
  harness.Keys("\r");
}

void ExpectPrintMenuAt(Harness& harness, int row) {
  EXPECT_EQ(harness.Line(row), "  C  Print Addresses CONTINUOUSLY") << harness.Dump();
}

TEST(AddressPrintoutTest, FormEverythingPutsSixClientsOnAPage) {
  const std::vector<Client> clients = NumberedClients(7);
  Harness harness;
  StartAddressPrintout(harness, clients, "C", "/", "e");
  const std::string before = ClientFileBytes(harness);
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.printerPort.Bytes(), EverythingBlocks(clients, 1, 6) + PageFooter(1) +
                                             EverythingBlocks(clients, 7, 7) + std::string(kFormFeed));
  EXPECT_EQ(harness.printerPort.Printouts(), 1);
  EXPECT_EQ(ClientFileBytes(harness), before);
  ExpectPrintMenuAt(harness, 2);
  EXPECT_EQ(harness.Line(1), "") << "the natural end clears the screen";
}

TEST(AddressPrintoutTest, FormEverythingPrintsNoteLinesAndTheAmountInFull) {
  Client client{.billingName = "SMITH",
                .lines = {"SMITH & SONS", "1 HIGH STREET", "@ PHONE 555 0100", "", ""}};
  client.startBalance = 12000000;
  client.charges = 345678.5;
  client.credits = -100;
  Client small{.billingName = "TINY", .lines = {"TINY LTD", "", "", "", ""}};
  small.charges = 1234.5;
  small.credits = -1234.5;
  small.startBalance = -12;
  Harness harness;
  StartAddressPrintout(harness, {client, small}, "C", "/", "E");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.printerPort.Bytes(), EverythingBlock(client, "%$12,345,578.50") +
                                             EverythingBlock(small, "   $-12.00") + std::string(kFormFeed));
}

TEST(AddressPrintoutTest, FormOnlyAddressLeavesOutNoteLinesAndEndsAPageAfterFiftyFourLines) {
  // Five lines and two blank ones each, but the clients with note lines.
  struct Case {
    const char* what;
    int clients;
    std::vector<int> allNotes;  // clients whose five lines all begin with "@"
    std::vector<int> twoNotes;  // clients with two note lines: three lines and two blank ones
    int lastOfPage1;
    int lastOfPage2;
  };
  const Case kCases[] = {
      // Page 1: 8 x 7 = 56 lines. Page 2 counts the empty line the form feed
      // leaves: 1 + 3 x 7 + 2 + 5 x 7 = 59 after client 17.
      {"a client of blank lines only", 23, {12}, {}, 8, 17},
      // Page 1: 7 x 7 + 5 = 54 lines after client 8 go on; 61 after client 9.
      // Page 2: 1 + 7 x 7 + 5 = 55 after client 17 fill it.
      {"clients of two note lines", 20, {}, {8, 17}, 9, 17},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<Client> clients = NumberedClients(c.clients);
    for (const int i : c.allNotes) {
      clients[i - 1].lines = {"@1", "@2", "@3", "@4", "@5"};
      ASSERT_EQ(AddressBlock(clients[i - 1]), " \r\n \r\n");
    }
    for (const int i : c.twoNotes) {
      clients[i - 1].lines[3] = "@ PHONE 555 0100";
      clients[i - 1].lines[4] = "@ FAX 555 0101";
    }
    const auto blocks = [&](int first, int last) {
      std::string text;
      for (int i = first; i <= last; ++i) text += AddressBlock(clients[i - 1]);
      return text;
    };
    const std::string expected = blocks(1, c.lastOfPage1) + PageFooter(1) +
                                 blocks(c.lastOfPage1 + 1, c.lastOfPage2) + PageFooter(2) +
                                 blocks(c.lastOfPage2 + 1, c.clients) + std::string(kFormFeed);

    Harness harness;
    StartAddressPrintout(harness, clients, "C", "/", "o");
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    EXPECT_EQ(harness.printerPort.Bytes(), expected);
  }
}

TEST(AddressPrintoutTest, StartsAtTheClientTheLookUpFinds) {
  const std::vector<Client> clients = NumberedClients(5);
  Harness harness;
  StartAddressPrintout(harness, clients, "C", "n00 4", "E");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.printerPort.Bytes(), EverythingBlocks(clients, 4, 5) + std::string(kFormFeed));
}

TEST(AddressPrintoutTest, PassesOverRemovedEntriesAndDamagedOnes) {
  // In name order: ABC, a damaged entry, ZED, a removed entry, and names that
  // sort after it: ~B and éCOLE (whose name line is ÉCOLE).
  const std::vector<Client> clients = {
      {.billingName = "ABC", .lines = {"ABC LTD", "", "", "", ""}},
      {.billingName = "DAMAGED", .addressRecordNo = 10001},
      {.billingName = "ZED", .lines = {"ZED LTD", "", "", "", ""}},
      {.billingName = kRemoved},
      {.billingName = "~B", .lines = {"TILDE", "", "", "", ""}},
      {.billingName = "\202COLE", .lines = {"\220COLE", "", "", "", ""}},
  };
  Harness harness;
  StartAddressPrintout(harness, clients, "C", "/", "E");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.printerPort.Bytes(),
            EverythingBlock(clients[0], kZeroAmount) + EverythingBlock(clients[2], kZeroAmount) +
                EverythingBlock(clients[4], kZeroAmount) +
                AsPrinted(EverythingBlock(clients[5], kZeroAmount)) + std::string(kFormFeed));
}

TEST(AddressPrintoutTest, AClientWithoutAnAgeingRecordPrintsZeroAndIsGivenOne) {
  std::vector<Client> clients = NumberedClients(3);
  clients[0].charges = 10;
  clients[1].ageingRecordNo = 1;  // none
  clients[1].charges = 99;        // in record 4, which no client holds
  clients[2].charges = 30;
  Harness harness;
  StartAddressPrintout(harness, clients, "C", "/", "E");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.printerPort.Bytes(),
            EverythingBlock(clients[0], "    $10.00") + EverythingBlock(clients[1], kZeroAmount) +
                EverythingBlock(clients[2], "    $30.00") + std::string(kFormFeed));
  // The next record after lastUsedRecord 5, in N002's key record.
  const std::string key = harness.folder.Read("ACME.KEY");
  EXPECT_EQ(key.substr(2 * 57 + 54, 2), Int16(6));
  EXPECT_EQ(harness.folder.Read("ACME.AGE").substr(0, 8), Padded(" 6", 8));
}

TEST(AddressPrintoutTest, ADiskFaultWhileAClientIsGivenItsAgeingRecordLosesNothing) {
  std::vector<Client> clients = NumberedClients(3);
  clients[0].charges = 10;
  clients[1].ageingRecordNo = 1;
  clients[2].charges = 30;
  const std::string printout = EverythingBlock(clients[0], "    $10.00") +
                               EverythingBlock(clients[1], kZeroAmount) +
                               EverythingBlock(clients[2], "    $30.00") + std::string(kFormFeed);
  // The disk calls up to the print menu, and to the end of the printout.
  Harness upToMenu;
  WriteClients(upToMenu, clients);
  upToMenu.Keys("\rACME\rP");
  upToMenu.Run();
  const FaultyDisk::Counts before = upToMenu.disk.AllCounts();
  Harness whole;
  StartAddressPrintout(whole, clients, "C", "/", "E");
  whole.Run();
  const std::vector<DiskFault> faults = FaultsAtEveryCall(before, whole.disk.AllCounts());
  ASSERT_GE(faults.size(), 4u);

  for (const DiskFault& fault : faults) {
    SCOPED_TRACE(fault.Describe());
    Harness harness;
    StartAddressPrintout(harness, clients, "C", "/", "E");
    const auto kind = static_cast<std::size_t>(fault.call);
    DiskFault{fault.call, before[kind] + fault.n, fault.stop}.ArmOn(harness.disk);
    try {
      harness.Run();
    } catch (const RunStopped&) {
      EXPECT_TRUE(fault.stop);
    }
    EXPECT_FALSE(harness.printerPort.JobOpen());
    harness.disk.ClearFaults();
    harness.files.CloseAll();
    for (const Finding& finding : CheckBillingCode(harness.drives, "B", "ACME").findings) {
      ADD_FAILURE() << FormatFinding(finding);
    }
    // A fresh start on the files left prints every client with its own figures.
    Harness fresh;
    fresh.WriteDiskDrive("B\r\n");
    for (const char* name : {"ACME.TOT", "ACME0.CDE", "ACME.KEY", "ACME.ADD", "ACME.AGE", "ACME.SUM"}) {
      fresh.folder.Write(name, harness.folder.Read(name));
    }
    fresh.Keys("\rACME\rPC/\rE\r");
    fresh.Run();
    EXPECT_EQ(fresh.printerPort.Bytes(), printout) << fresh.Dump();
  }
}

TEST(AddressPrintoutTest, ReturnAtTheFormQuestionPrintsNothing) {
  Harness harness;
  WriteClients(harness, NumberedClients(3));
  harness.Keys("\rACME\rPC/\rx\r");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.printerPort.Bytes(), "");
  EXPECT_EQ(harness.printerPort.Printouts(), 0) << "no job";
  // The unknown key x showed the question again on a cleared screen; RETURN
  // then shows the menu below it.
  EXPECT_EQ(harness.Line(1), "     Print Phone #'s & Everything, E, Or Only Address, O ?") << harness.Dump();
  EXPECT_EQ(harness.Row(2), Padded(kZone + " ", 80));
  EXPECT_EQ(harness.Line(3), "");
  ExpectPrintMenuAt(harness, 4);
}

TEST(AddressPrintoutTest, AbortKeyBeforeAClientBlockStopsWithoutAFormFeed) {
  const std::vector<Client> clients = NumberedClients(5);
  for (const char* key : {"a", "A"}) {
    SCOPED_TRACE(key);
    Harness harness;
    StartAddressPrintout(harness, clients, "C", "/", "E");
    harness.IdlePolls(2);
    harness.Keys(key);
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    EXPECT_EQ(harness.printerPort.Bytes(), EverythingBlocks(clients, 1, 2));
    EXPECT_EQ(harness.printerPort.Printouts(), 1);
    EXPECT_FALSE(harness.printerPort.JobOpen());
    EXPECT_EQ(harness.Line(1), "") << "the menu on a cleared screen";
    ExpectPrintMenuAt(harness, 2);
  }
}

TEST(AddressPrintoutTest, OnePageAtATimePausesAfterEachPage) {
  const std::vector<Client> clients = NumberedClients(7);
  const std::string firstPage = EverythingBlocks(clients, 1, 6) + PageFooter(1);
  struct Case {
    const char* keysAtPause;
    std::string bytes;
  };
  const Case kCases[] = {
      {"\r", firstPage + EverythingBlocks(clients, 7, 7) + std::string(kFormFeed)},
      {"a", firstPage},
      {"q\r", firstPage + EverythingBlocks(clients, 7, 7) + std::string(kFormFeed)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.keysAtPause));
    Harness harness;
    StartAddressPrintout(harness, clients, "o", "/", "E");
    harness.KeysAtNextWait(c.keysAtPause);
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    EXPECT_EQ(harness.printerPort.Bytes(), c.bytes);
    ExpectPrintMenuAt(harness, 2);
  }
}

TEST(AddressPrintoutTest, WhileAPageIsPrintedTheScreenShowsWhatIsInForce) {
  struct Case {
    const char* choice;
    std::string row1;
  };
  const Case kCases[] = {
      {"C", Padded(kZone + "Press  A  To Abort Print", 80)},
      {"O", std::string(80, ' ')},  // the set-up prompt is gone, and no hint
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.choice);
    Harness harness;
    StartAddressPrintout(harness, NumberedClients(7), c.choice, "/", "E");
    std::vector<std::string> shownAtWrites;
    harness.printerPort.onWrite = [&](std::string_view) {
      shownAtWrites.push_back(harness.Shown().Row(1) + harness.Shown().Row(2));
    };
    harness.KeysAtNextWait("\r");
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    ASSERT_FALSE(shownAtWrites.empty());
    EXPECT_EQ(shownAtWrites[0], c.row1 + std::string(80, ' '));
  }
}

TEST(AddressPrintoutTest, PrinterErrorReachesTheErrorTrap) {
  Harness harness;
  StartAddressPrintout(harness, NumberedClients(8), "C", "/", "E");
  const std::string before = ClientFileBytes(harness);
  harness.printerPort.onWrite = [](std::string_view) { throw DosError(dos_error::kOutOfPaper); };
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.Line(1), kZone + "*** ERROR NO.  27  AT LINE NO.  730  ***") << harness.Dump();
  EXPECT_FALSE(harness.printerPort.JobOpen());
  EXPECT_EQ(ClientFileBytes(harness), before);
}

}  // namespace
}  // namespace custaddr::test
