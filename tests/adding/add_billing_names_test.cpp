#include "adding/add_billing_names.h"

#include <gtest/gtest.h>

#include "adding_fixture.h"
#include "run/module.h"
#include "support/limits_fixture.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

TEST(AddBillingNamesTest, PromptHasItsShadedFieldAndTheCursorOnIt) {
  Harness harness;
  StartAdding(harness, {"SMITH"});
  harness.Run();
  EXPECT_EQ(harness.Row(1).substr(0, 1), " ") << harness.Dump();
  EXPECT_EQ(harness.Line(2), kZone + "Billing Name You Wish To Add?");
  EXPECT_EQ(harness.Line(3), "");
  EXPECT_EQ(harness.Line(4), kZone + "RETURN  When Done");
  EXPECT_EQ(harness.Line(6), kZone + kShade12);
  EXPECT_EQ(harness.screen().CursorRow(), 6);
  EXPECT_EQ(harness.screen().CursorColumn(), 15);
}

TEST(AddBillingNamesTest, EmptyAnswerGoesBackToTheModuleMenuOnAClearedScreen) {
  Harness harness;
  StartAdding(harness, {"SMITH"});
  harness.Keys("\r");
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "A  ADD New Names & Addresses") << harness.Dump();
  EXPECT_EQ(harness.FindRow("Billing Name"), 0);
}

// The billing name is counted as typed, then normalised and padded.
TEST(AddBillingNamesTest, NameIsNormalisedAfterTheLengthCheck) {
  struct Case {
    const char* typed;
    std::string stored;
  };
  const Case kCases[] = {
      {"smith & co", Padded("SMITH&CO", 12)},
      {"   ", std::string(12, ' ')},
      {"Jones.2", Padded("JONES.2", 12)},  // no JONES: an address of its own, no question
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    Harness harness;
    StartAdding(harness, {"SMITH"});
    harness.Keys(std::string(c.typed) + "\r");
    harness.Keys("\rq");  // entry 1 left empty, then Q
    harness.Run();
    EXPECT_EQ(KeyRecordOf(harness, 3), NewKeyRecordBytes(c.stored, 3, "", 4, "0")) << harness.Dump();
    EXPECT_EQ(harness.Line(2), kZone + "Billing Name You Wish To Add?") << "the next name is asked for";
    EXPECT_TRUE(CheckBillingCode(harness.drives, "B", "ACME").Clean()) << "a stored name, blanks included";
  }
}

TEST(AddBillingNamesTest, RefusalsClearTheScreenAndAskAgain) {
  struct Case {
    const char* typed;
    const char* message;
    int promptRow;
  };
  const Case kCases[] = {
      {"abc def ghi jk", "*** TOO LONG ***", 5},  // 14 characters, 11 once the blanks are gone
      {"smith", "*** THIS BILLING NAME ALREADY EXISTS ***", 4},
      {" S M I T H", "*** THIS BILLING NAME ALREADY EXISTS ***", 4},
      // The name every removed entry carries, though the index holds none.
      {"||||||||.|||", "*** THIS BILLING NAME ALREADY EXISTS ***", 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    Harness harness;
    StartAdding(harness, {"SMITH"});
    const std::string keyFile = harness.folder.Read("ACME.KEY");
    harness.Keys(std::string(c.typed) + "\r");
    harness.Run();
    const int message = harness.FindRow(c.message);
    EXPECT_EQ(message, 2) << harness.Dump();
    EXPECT_EQ(harness.Line(message - 1), "");
    EXPECT_EQ(harness.FindRow("Billing Name You Wish To Add?"), c.promptRow);
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), keyFile);
    EXPECT_EQ(harness.folder.Read("ACME.ADD").substr(0, 128), AddressHeaderBytes(" 2", " 1"))
        << "no address record is taken for a refused name";
  }
}

TEST(AddBillingNamesTest, FirstClientOnNewFilesGetsRecordsTwo) {
  Harness harness;
  harness.WriteDiskDrive();
  harness.module.commandTail = "NEW";
  // Left by a billing code name opened earlier in the run: the new files have no date yet.
  harness.module.periodDateLabel = "12-5-87 ";
  harness.Keys("oO");          // new address file, new key file: the adding dialogue follows
  harness.Keys("smith\r\rq");  // entry 1 is prompted at once: RETURN leaves it, Q writes
  harness.Run();
  const std::string key = harness.folder.Read("NEW.KEY");
  ASSERT_EQ(key.size(), 2 * 57u) << harness.Dump();
  EXPECT_EQ(key.substr(0, 57), KeyHeaderBytes(" 2", 2, "U "));
  // The new ageing file's header says 3, 1: the first client gets record 4.
  EXPECT_EQ(key.substr(57), NewKeyRecordBytes("SMITH", 2, "", 4, "0"));
  const std::string address = harness.folder.Read("NEW.ADD");
  ASSERT_EQ(address.size(), 2 * 128u);
  EXPECT_EQ(address.substr(0, 128), AddressHeaderBytes(" 2", " 1"));
  EXPECT_EQ(address.substr(128), AddressBytes(""));
  const std::string ageing = harness.folder.Read("NEW.AGE");
  ASSERT_EQ(ageing.size(), 5 * 96u);
  EXPECT_EQ(ageing.substr(0, 24), Padded(" 4", 8) + Padded(" 2", 8) + Padded(" 1", 8));
  EXPECT_EQ(ageing.substr(3 * 96), std::string(2 * 96, '\0')) << "balance 0, and the next record zero-filled";
  EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSize, 1);
  EXPECT_EQ(harness.module.periodDateLabel, "");
}

// With topRecord 999 one more name fits (key record 1000); the prompt after
// it is replaced by the full message, with the module menu below.
TEST(AddBillingNamesTest, FullKeyFileTakesItsLastNameThenRefusesAnother) {
  Harness harness;
  WriteManyNames(harness, 998);
  harness.Keys("\rACME\ra");
  harness.Keys("LAST\r\rq");
  harness.Keys("a");  // asked for again from the module menu
  harness.Run();
  EXPECT_EQ(harness.module.clientFiles.key.topRecord, 1000);
  EXPECT_EQ(KeyRecordOf(harness, 1000).substr(0, 12), Padded("LAST", 12));
  EXPECT_EQ(harness.Line(1), "") << harness.Dump();
  EXPECT_EQ(harness.Line(2), kZone + "*** NAME FILE FULL -- DELETE SOME, EXIT, COME BACK ***");
  EXPECT_EQ(harness.Line(4), kZone + "A  ADD New Names & Addresses");
  EXPECT_EQ(harness.FindRow("Billing Name You Wish To Add?"), 0);
}

// The removal marker is refused as a name that exists on an empty key file
// too, where no name is looked for.
TEST(AddBillingNamesTest, RemovalMarkerIsRefusedOnAnEmptyKeyFile) {
  Harness harness;
  StartAdding(harness, {});
  const std::string keyFile = harness.folder.Read("ACME.KEY");
  const std::string addressFile = harness.folder.Read("ACME.ADD");
  harness.Keys("||||||||.|||\r");
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "*** THIS BILLING NAME ALREADY EXISTS ***") << harness.Dump();
  EXPECT_EQ(harness.folder.Read("ACME.KEY"), keyFile);
  EXPECT_EQ(harness.folder.Read("ACME.ADD"), addressFile);
}

// With 10,000 address records handed out and none removed, a name that needs
// an address of its own is refused before its entry screen, the way a full
// key file is, and nothing is written; sharing the base client's address
// takes no record and still works. The opening releases records no name
// leads to, so the file fills within the run: it is written full once the
// billing code is open.
TEST(AddBillingNamesTest, FullAddressFileRefusesANameThatNeedsAnAddressOfItsOwn) {
  struct Case {
    const char* keys;
    bool refused;
  };
  const Case kCases[] = {
      {"jones\r", true},
      {"smith.2\rd", true},
      {"smith.2\rc\rq", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"SMITH"});
    std::string keyFile;
    std::string addressFile;
    std::string ageingFile;
    harness.AtKeyWait(std::string_view("\rACME\r").size(), [&] {
      WriteFullAddressFile(harness.folder);
      keyFile = harness.folder.Read("ACME.KEY");
      addressFile = harness.folder.Read("ACME.ADD");
      ageingFile = harness.folder.Read("ACME.AGE");
    });
    harness.Keys("\rACME\ra");
    harness.Keys(c.keys);
    harness.Run();
    EXPECT_EQ(harness.folder.Read("ACME.ADD"), addressFile) << "no address record handed out";
    if (!c.refused) {
      EXPECT_EQ(KeyRecordOf(harness, 3), NewKeyRecordBytes("SMITH.2", 2, "", 4, "0")) << harness.Dump();
      EXPECT_EQ(harness.Line(2), kZone + "Billing Name You Wish To Add?");
      continue;
    }
    EXPECT_EQ(harness.Line(1), "") << harness.Dump();
    EXPECT_EQ(harness.Line(2), kZone + "*** ADDRESS FILE FULL -- ERASE SOME ADDRESSES ***");
    EXPECT_EQ(harness.Line(4), kZone + "A  ADD New Names & Addresses");
    EXPECT_EQ(harness.FindRow("For Billing Name:"), 0);
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), keyFile);
    EXPECT_EQ(harness.folder.Read("ACME.AGE"), ageingFile);
  }
}

}  // namespace
}  // namespace custaddr::test
