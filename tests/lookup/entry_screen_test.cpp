#include "lookup/entry_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lookup/lookup_fixture.h"

namespace custaddr::test {
namespace {

// ACME opened and looked up with these keys after the module menu's L.
void Browse(Harness& harness, std::string_view keys) {
  harness.Keys(kOpenAcmeAndLookUp);
  harness.Keys(keys);
  harness.Run();
}

TEST(EntryScreenTest, NineNumberedLinesAndTheKeyMenu) {
  Harness harness;
  Acme acme(harness, {"SMITH"});
  acme.SetAgeingText(1, 3, " 2");  // the current period is 2
  acme.SetAgeingDouble(3, 2, 100.5);
  acme.SetAgeingDouble(3, 6, 1234.0);
  acme.SetAgeingDouble(3, 10, -0.5);
  acme.SetAgeingDouble(3, 1, 999.0);  // period 1 is not shown
  Browse(harness, "smith\r");

  const char* const kRows[] = {
      "  Name:         1) SMITH LTD",
      "  Address       2) 1 MAIN STREET",
      "  Address       3) SPRINGFIELD",
      "  Address       4)",
      "  Address       5)",
      "  Billing Name  6) SMITH",
      "  'RE' Line     7) RE LINE",
      "  Present Bal   8)  $1,334.00",
      "  Rate Version  9) 1",
      "",
      "   NUMBER   Of Line To Change, or",
      "",
      "   SPACE   NEXT Address In Order",
      "     P     PREVIOUS Address",
      "     L     LOOK At Another Billing Name",
      "     D     DELETE Only This One Billing Name (But Not The Address) or",
      "     E     ERASE This Billing Name & Address AND",
      "           ERASE All Other Billing Names Using This Address, or",
      "   RETURN  RETURNS To The Previous Menu",
      "",
  };
  for (int row = 1; row <= 20; ++row) EXPECT_EQ(harness.Line(row), kRows[row - 1]) << harness.Dump();
  // Values are shown as stored, trailing blanks included, and the key is read after two blanks.
  EXPECT_EQ(harness.screen().TextAt(1, 19, 29), " SMITH LTD" + std::string(19, ' '));
  EXPECT_EQ(harness.screen().TextAt(10, 1, 1), " ");
  EXPECT_EQ(harness.screen().CursorRow(), 21);
  EXPECT_EQ(harness.screen().CursorColumn(), 3);
}

TEST(EntryScreenTest, LineEightShowsTheFiguresOfTheCurrentPeriod) {
  struct Case {
    const char* currentPeriod;
    const char* line8;
  };
  // Field f holds 2 to the power f - 1, so each period's total names its three fields.
  const Case kCases[] = {
      {" 1", "  Present Bal   8)    $273.00"},  // fields 1, 5 and 9
      {" 3", "  Present Bal   8)  $1,092.00"},  // fields 3, 7 and 11
      {" 4", "  Present Bal   8)  $2,184.00"},  // fields 4, 8 and 12, the last of the record
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.currentPeriod);
    Harness harness;
    Acme acme(harness, {"SMITH", "TAYLOR"});
    acme.SetAgeingText(1, 3, c.currentPeriod);
    for (int fieldNo = 1; fieldNo <= 12; ++fieldNo) acme.SetAgeingDouble(3, fieldNo, 1 << (fieldNo - 1));
    acme.SetAgeingDouble(4, 1, 4096.0);  // the next client's record follows field 12
    Browse(harness, "smith\r");
    EXPECT_EQ(harness.Line(8), c.line8) << harness.Dump();
  }
}

TEST(EntryScreenTest, SpaceBrowsesInNameOrderAndCompletesAfterTheLastEntry) {
  Harness harness;
  Acme acme(harness, {"SMITH", "ADAMS", "JONES"}, "U ");
  Browse(harness, "jones\r ");
  EXPECT_EQ(ShownBillingName(harness), "SMITH") << "the index was sorted before the step";
  EXPECT_EQ(harness.module.browse.currentPosition, 3);

  Harness again;
  Acme acme2(again, {"SMITH", "ADAMS", "JONES"}, "U ");
  Browse(again, "jones\r  ");
  EXPECT_EQ(again.Line(1), kZone + "*** FILE DISPLAY COMPLETED ***") << again.Dump();
  EXPECT_EQ(again.Row(2).substr(0, 1), " ");
  EXPECT_EQ(again.Line(3), "  Name:         1) ADAMS LTD");
  EXPECT_EQ(again.module.browse.lastShownPosition, 3);
}

TEST(EntryScreenTest, PreviousFromTheFirstEntryGoesToTheEndOfTheLastPass) {
  struct Case {
    std::string keys;
    const char* shown;
    bool completed;  // the completion message above the entry
  };
  // ADAMS, JONES, then a name removed before this run: the browse's end is JONES.
  const Case kCases[] = {
      {"/\rP", "JONES", false},                     // before any pass: the last live entry of the index
      {"/\r  P", "JONES", false},                   // after a completed pass: the last entry reached
      {"/\r P", "ADAMS", false},                    // an ordinary step back
      {std::string("/\r \0H", 5), "JONES", false},  // the up arrow is skipped whole: its scan code is no P
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    Harness harness;
    Acme acme(harness, {"ADAMS", "JONES", "XRAY"});
    acme.SetKeyText(4, key_field::kBillingName, kMarker);
    Browse(harness, c.keys);
    EXPECT_EQ(ShownBillingName(harness), c.shown) << harness.Dump();
    EXPECT_EQ(harness.FindRow("*** FILE DISPLAY COMPLETED ***") == 1, c.completed);
  }
}

// Names that sort after the removal marker ("~", "}", the upper half of
// CP437) are browsed: the browse passes over removed entries both ways.
TEST(EntryScreenTest, TheBrowsePassesOverRemovedEntriesToTheNamesAfterThem) {
  struct Case {
    std::string keys;
    const char* shown;
    bool completed;  // the completion message above the entry
  };
  // In name order: ABC, ZED, the removed GONE, ~B, éCOLE (é is CP437 130, octal 202).
  const Case kCases[] = {
      {"/\r  ", "~B", false},           // from ZED over the removed entry
      {"/\r   ", "\202COLE", false},    // and on
      {"/\r    ", "ABC", true},         // the pass completes after the last live name
      {"/\r  P", "ZED", false},         // from ~B back over the removed entry
      {"/\r    P", "\202COLE", false},  // from the first after a completed pass
      {"/\rP", "\202COLE", false},      // from the first before any pass
      {"~\r", "~B", false},             // found by the look-up
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    Harness harness;
    Acme acme(harness, {"~B", "ZED", "GONE", "\202COLE", "ABC"}, "U ");
    acme.SetKeyText(4, key_field::kBillingName, kMarker);
    Browse(harness, c.keys);
    EXPECT_EQ(ShownBillingName(harness), c.shown) << harness.Dump();
    EXPECT_EQ(harness.FindRow("*** FILE DISPLAY COMPLETED ***") == 1, c.completed);
  }

  // A removed entry at position 1 leaves the file empty only when no live name follows it.
  Harness harness;
  Acme acme(harness, {"GONE", "}B"});
  acme.SetKeyText(2, key_field::kBillingName, kMarker);
  Browse(harness, "/\r");
  EXPECT_EQ(ShownBillingName(harness), "}B") << harness.Dump();
  EXPECT_EQ(harness.FindRow("*** FILE NOW EMPTY ***"), 0);
}

TEST(EntryScreenTest, OtherKeysLeaveTheEntryAndWaitAfterTwoMoreBlanks) {
  Harness harness;
  Acme acme(harness, {"SMITH"});
  Browse(harness, std::string("smith\rx\0P", 10));
  EXPECT_EQ(ShownBillingName(harness), "SMITH") << harness.Dump();
  EXPECT_EQ(harness.screen().CursorRow(), 21);
  EXPECT_EQ(harness.screen().CursorColumn(), 7);
}

TEST(EntryScreenTest, ReturnAndLLeaveTheEntry) {
  Harness toMenu;
  Acme acme(toMenu, {"SMITH"});
  Browse(toMenu, "smith\r\r");
  EXPECT_EQ(toMenu.Line(2), kZone + "A  ADD New Names & Addresses") << toMenu.Dump();

  Harness toPrompt;
  Acme acme2(toPrompt, {"SMITH"});
  Browse(toPrompt, "smith\rl");
  EXPECT_EQ(toPrompt.Line(1), "");
  EXPECT_EQ(toPrompt.Line(9), std::string(19, ' ') + "NAME To Look For Or Print") << toPrompt.Dump();
}

TEST(EntryScreenTest, DamagedEntriesAreRemovedWhenTheBrowseReachesThem) {
  for (const int addressRecordNo : {0, 1, 10001}) {
    for (const int damagedRecord : {2, 3}) {
      SCOPED_TRACE(testing::Message() << addressRecordNo << " in key record " << damagedRecord);
      Harness harness;
      Acme acme(harness, {"ADAMS", "JONES", "SMITH"});
      acme.SetKeyNumber(damagedRecord, key_field::kAddressRecordNo, addressRecordNo);
      Browse(harness, damagedRecord == 2 ? "/\r" : "/\r ");

      // At position 1 the sort puts the live names first and the browse completes;
      // further on the next entry follows.
      const bool first = damagedRecord == 2;
      EXPECT_EQ(ShownBillingName(harness), first ? "JONES" : "SMITH") << harness.Dump();
      EXPECT_EQ(harness.FindRow("*** FILE DISPLAY COMPLETED ***") == 1, first);
      const std::string key = acme.KeyRecord(damagedRecord);
      EXPECT_EQ(key.substr(0, 12), kMarker);
      EXPECT_EQ(acme.KeyNumber(damagedRecord, key_field::kAddressRecordNo), 0);
      EXPECT_EQ(acme.KeyNumber(damagedRecord, key_field::kAgeingRecordNo), 0);
      EXPECT_EQ(acme.KeyRecord(1).substr(0, 16), Padded(" 3", 12) + Int16(4) + "U ");
    }
  }
}

TEST(EntryScreenTest, AClientWithoutAnAgeingRecordIsGivenTheNextOne) {
  Harness harness;
  Acme acme(harness, {"ADAMS", "JONES"});  // ageing records 3 and 4, lastUsedRecord 4
  acme.SetKeyNumber(3, key_field::kAgeingRecordNo, 0);
  acme.SetAgeingDouble(5, 1, 77.0);  // a leftover beyond lastUsedRecord
  Browse(harness, "jones\r");
  EXPECT_EQ(harness.Line(8), "  Present Bal   8)      $0.00") << harness.Dump();
  EXPECT_EQ(acme.KeyNumber(3, key_field::kAgeingRecordNo), 5);
  // The opening counted out the record JONES no longer holds, then the hand-out counted this one in.
  EXPECT_EQ(acme.AgeingRecord(1).substr(0, 16), Padded(" 5", 8) + Padded(" 2", 8));
  EXPECT_EQ(acme.AgeingRecord(5), ZeroRecord(96));
  EXPECT_EQ(acme.AgeingRecord(6), ZeroRecord(96)) << "the next hand-out is ready";
  EXPECT_EQ(acme.KeyNumber(2, key_field::kAgeingRecordNo), 3) << "no other client holds it";
}

// The next entry reads its key, ageing and address records once each.
TEST(EntryScreenTest, AnEntryShownReadsEachOfItsRecordsOnce) {
  Harness harness;
  Acme acme(harness, {"ADAMS", "JONES"});
  int readsBefore = 0;
  harness.AtKeyWait(kOpenAcmeAndLookUp.size() + std::string_view("adams\r").size(),
                    [&] { readsBefore = harness.disk.Count(DiskCall::kRead); });
  Browse(harness, "adams\r ");
  EXPECT_EQ(harness.Line(6), "  Billing Name  6) JONES") << harness.Dump();
  EXPECT_EQ(harness.disk.Count(DiskCall::kRead) - readsBefore, 3);
}

TEST(EntryScreenTest, DamagedBytesShowAsTheFieldsAllowWithoutStopping) {
  struct Case {
    const char* what;
    int ageingRecordNo;
    double amount;
    const char* line8;
  };
  const Case kCases[] = {
      {"NaN", 3, std::numeric_limits<double>::quiet_NaN(), "  Present Bal   8)      $0.00"},
      {"infinity", 3, std::numeric_limits<double>::infinity(), "  Present Bal   8) %$179,769,"},
      {"ageing record beyond the end", 500, 0.0, "  Present Bal   8)      $0.00"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    Acme acme(harness, {"SMITH"});
    acme.SetKeyNumber(2, key_field::kAgeingRecordNo, c.ageingRecordNo);
    acme.SetKeyNumber(2, key_field::kAddressRecordNo, 9000);  // beyond the end of the address file
    if (c.ageingRecordNo == 3) acme.SetAgeingDouble(3, 1, c.amount);
    Browse(harness, "smith\r");
    const int row = harness.FindRow("  Present Bal   8) ");
    ASSERT_NE(row, 0) << harness.Dump();
    EXPECT_EQ(harness.Line(row).substr(0, std::string_view(c.line8).size()), c.line8) << harness.Dump();
    EXPECT_NE(harness.FindRow("   RETURN  RETURNS To The Previous Menu"), 0);
    if (row != 8) continue;  // an amount too large for its field runs on over several rows
    EXPECT_EQ(harness.screen().TextAt(1, 1, 19), "  Name:         1) ");
    EXPECT_EQ(harness.screen().TextAt(1, 20, 28), std::string(28, '\0')) << "zero bytes, as read";
  }
}

// Opens ACME at the module menu, so a test can run one step by hand.
void OpenAtModuleMenu(Harness& harness) {
  harness.Keys("\rACME\r");
  harness.Run();
}

TEST(EntryScreenTest, PrintModeHandsTheEntryToTheAddressPrintoutUnshown) {
  Harness harness;
  Acme acme(harness, {"ADAMS", "JONES"});
  OpenAtModuleMenu(harness);
  const Screen before = harness.screen();
  harness.module.printMode = true;
  harness.module.browse.currentPosition = 2;
  const Next next = ShowEntry(harness.module);
  EXPECT_EQ(next.step, Step::kPrintAddresses);
  EXPECT_TRUE(harness.screen() == before) << harness.Dump();
  EXPECT_EQ(harness.files.Field(handle::kKey, key_field::kBillingName), Padded("JONES", 12));
  EXPECT_EQ(harness.files.Field(handle::kAddress, address_field::kName), Padded("JONES LTD", 28));
}

TEST(EntryScreenTest, AddressCopyShowsTheAddressLinesOnlyAndHandsBack) {
  Harness harness;
  Acme acme(harness, {"ADAMS", "JONES"});
  OpenAtModuleMenu(harness);
  harness.screen().ClearScreen();
  harness.module.addressCopyFlag = true;
  harness.module.browse.currentPosition = 1;
  const Next next = ShowEntry(harness.module);
  EXPECT_EQ(next.step, Step::kAskAddressCopy);
  EXPECT_FALSE(harness.module.addressCopyFlag);
  EXPECT_EQ(harness.Line(1), "  Name:         1) ADAMS LTD");
  EXPECT_EQ(harness.Line(5), "  Address       5)");
  EXPECT_EQ(harness.Line(6), "") << harness.Dump();
  EXPECT_EQ(harness.screen().CursorRow(), 6);
}

}  // namespace
}  // namespace custaddr::test
