#include "lookup/removal.h"

#include <gtest/gtest.h>

#include "lookup/lookup_fixture.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

void RemoveAfterLookUp(Harness& harness, std::string_view name, std::string_view keys) {
  harness.Keys(kOpenAcmeAndLookUp);
  harness.Keys(name);
  harness.Keys("\r");
  harness.Keys(keys);
  harness.Run();
}

// What the consistency checker finds in ACME's files, one line each.
std::string Findings(Harness& harness) {
  std::string lines;
  for (const Finding& finding : CheckBillingCode(harness.drives, "B", "ACME").findings)
    lines += FormatFinding(finding) + "\n";
  return lines;
}

std::string VoidMark(const Acme& acme, int recordNo) { return acme.SummaryRecord(recordNo).substr(112, 2); }

TEST(DeleteBillingNameTest, TheBrowseGoesOnByThePositionOfTheDeletedName) {
  struct Case {
    const char* name;
    int keyRecord;
    std::vector<std::string> rows;  // from row 1, trimmed
  };
  const Case kCases[] = {
      // In the middle: the next entry below the message.
      {"JONES", 3, {"", kZone + "JONES        DELETED", "", "  Name:         1) SMITH LTD"}},
      // The last: the message is cleared away by the completion and the first entry.
      {"SMITH", 4, {kZone + "*** FILE DISPLAY COMPLETED ***", "", "  Name:         1) ADAMS LTD"}},
      // The first: the sort brings the next live name to position 1.
      {"ADAMS", 2, {kZone + "*** FILE DISPLAY COMPLETED ***", "", "  Name:         1) JONES LTD"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Harness harness;
    Acme acme(harness, {"ADAMS", "JONES", "SMITH"});
    const std::string address = harness.folder.Read("ACME.ADD");
    RemoveAfterLookUp(harness, c.name, "d");
    for (std::size_t row = 0; row < c.rows.size(); ++row)
      EXPECT_EQ(harness.Line(static_cast<int>(row) + 1), c.rows[row]) << harness.Dump();

    for (int recordNo = 2; recordNo <= 4; ++recordNo) {
      if (recordNo != c.keyRecord) {
        EXPECT_EQ(acme.KeyRecord(recordNo).substr(0, 12).find('|'), std::string::npos);
        continue;
      }
      EXPECT_EQ(acme.KeyRecord(recordNo).substr(0, 12), kMarker);
      EXPECT_EQ(acme.KeyNumber(recordNo, key_field::kAddressRecordNo), 0);
      EXPECT_EQ(acme.KeyNumber(recordNo, key_field::kAgeingRecordNo), 0);
      EXPECT_EQ(acme.KeyRecord(recordNo).substr(22), Padded("RE LINE", 32) + Int16(0) + "1")
          << "the other fields keep their values";
    }
    EXPECT_EQ(acme.KeyRecord(1).substr(0, 16), Padded(" 3", 12) + Int16(4) + "U ");
    EXPECT_EQ(acme.AgeingRecord(1).substr(0, 16), Padded(" 5", 8) + Padded(" 2", 8));
    EXPECT_EQ(harness.folder.Read("ACME.ADD"), address) << "the address stays for other names";
    EXPECT_EQ(Findings(harness), "");
  }
}

TEST(DeleteBillingNameTest, TheOnlyNameLeavesTheFileEmpty) {
  Harness harness;
  Acme acme(harness, {"SMITH"});
  RemoveAfterLookUp(harness, "SMITH", "D");
  EXPECT_EQ(harness.Line(1), kZone + "*** FILE DISPLAY COMPLETED ***") << harness.Dump();
  EXPECT_EQ(harness.Line(4), kZone + "*** FILE NOW EMPTY ***");
  EXPECT_EQ(harness.Line(7), kZone + "A  ADD New Names & Addresses");
}

// Only names that sort after the removal marker are left: the browse shows
// the first of them, the file is not empty.
TEST(DeleteBillingNameTest, ANameAfterTheMarkerIsShownOnceTheFirstIsDeleted) {
  Harness harness;
  Acme acme(harness, {"ABC", "~B"});
  RemoveAfterLookUp(harness, "ABC", "D");
  EXPECT_EQ(harness.Line(1), kZone + "*** FILE DISPLAY COMPLETED ***") << harness.Dump();
  EXPECT_EQ(harness.Line(3), "  Name:         1) ~B LTD");
  EXPECT_EQ(harness.FindRow("*** FILE NOW EMPTY ***"), 0);
}

TEST(DeleteBillingNameTest, ANameIsFoundAfterTheFirstEntryWasDeleted) {
  Harness harness;
  Acme acme(harness, {"ADAMS", "JONES", "SMITH"});
  RemoveAfterLookUp(harness, "ADAMS", "DLsmith\r");
  EXPECT_EQ(harness.Line(1), "  Name:         1) SMITH LTD") << harness.Dump();
}

TEST(DeleteBillingNameTest, ReleasesTheSummaryRecordOfTheCurrentPeriodOnly) {
  Harness harness;
  Acme acme(harness, {"SMITH"});
  acme.WriteSummaries(45);
  acme.SetAgeingText(1, 3, " 2");
  acme.SetKeyNumber(2, key_field::kSummaryRecordNo1, 39);
  acme.SetKeyNumber(2, key_field::kSummaryRecordNo2, 40);
  acme.SetKeyNumber(2, key_field::kSummaryRecordNo3, 41);
  acme.SetKeyNumber(2, key_field::kSummaryRecordNo4, 42);
  RemoveAfterLookUp(harness, "SMITH", "D");
  EXPECT_EQ(VoidMark(acme, 40), Int16(32000));
  EXPECT_EQ(acme.SummaryRecord(40).substr(0, 112), std::string(112, '\x28'));
  for (const int recordNo : {39, 41, 42})
    EXPECT_EQ(acme.SummaryRecord(recordNo), std::string(114, static_cast<char>(recordNo)));
  EXPECT_EQ(acme.KeyNumber(2, key_field::kSummaryRecordNo2), 40) << "the pointers stay";
}

// ADAMS has address 2; BAKER, JONES and SMITH share address 3. Their summary
// records of period 2 are 5, 6 and 7, of period 1 8, 9 and 10.
void ShareAddressThree(const Acme& acme) {
  acme.WriteSummaries(11);
  acme.SetAgeingText(1, 3, " 2");
  for (int recordNo = 3; recordNo <= 5; ++recordNo) {
    acme.SetKeyNumber(recordNo, key_field::kAddressRecordNo, 3);
    acme.SetKeyNumber(recordNo, key_field::kSummaryRecordNo2, recordNo + 2);
    acme.SetKeyNumber(recordNo, key_field::kSummaryRecordNo1, recordNo + 5);
  }
}

TEST(EraseAddressTest, RemovesEveryNameOfTheAddressAndTheAddress) {
  Harness harness;
  Acme acme(harness, {"ADAMS", "BAKER", "JONES", "SMITH", "TAYLOR"});
  ShareAddressThree(acme);
  const std::string adams = acme.KeyRecord(2);
  const std::string taylor = acme.KeyRecord(6);
  RemoveAfterLookUp(harness, "BAKER", "ey");

  // The sort has put TAYLOR where BAKER stood.
  EXPECT_EQ(harness.Line(1), kZone + "*** BAKER        ERASED ***") << harness.Dump();
  EXPECT_EQ(harness.Line(2), "  Name:         1) TAYLOR LTD");
  for (int recordNo = 3; recordNo <= 5; ++recordNo) {
    SCOPED_TRACE(recordNo);
    EXPECT_EQ(acme.KeyRecord(recordNo).substr(0, 12), kMarker);
    EXPECT_EQ(acme.KeyNumber(recordNo, key_field::kAddressRecordNo), 3);
    EXPECT_EQ(acme.KeyNumber(recordNo, key_field::kAgeingRecordNo), 0);
    EXPECT_EQ(VoidMark(acme, recordNo + 2), Int16(32000)) << "each name's own summary record";
    EXPECT_EQ(acme.SummaryRecord(recordNo + 5), std::string(114, static_cast<char>(recordNo + 5)));
  }
  EXPECT_EQ(acme.KeyRecord(2), adams);
  EXPECT_EQ(acme.KeyRecord(6), taylor);
  EXPECT_EQ(acme.KeyRecord(1).substr(0, 16), Padded(" 3", 12) + Int16(6) + "U ");
  EXPECT_EQ(acme.AddressRecord(3).substr(0, 28), Padded(kMarker, 28));
  EXPECT_EQ(acme.AddressRecord(3).substr(28, 25), Padded("1 MAIN STREET", 25)) << "the address lines stay";
  // Addresses 4 and 5, which no name led to once three shared address 3,
  // were released as the billing code opened.
  EXPECT_EQ(acme.AddressRecord(4).substr(0, 28), Padded(kMarker, 28));
  EXPECT_EQ(acme.AddressRecord(5).substr(0, 28), Padded(kMarker, 28));
  EXPECT_EQ(acme.AddressRecord(1).substr(28, 25), Padded(" 2", 25));
  EXPECT_EQ(acme.AgeingRecord(1).substr(0, 16), Padded(" 7", 8) + Padded(" 2", 8));
  EXPECT_EQ(Findings(harness), "");
}

TEST(EraseAddressTest, ANameRemovedInAnEarlierRunIsNotReleasedAgain) {
  // An erase of address 3 stopped half-way in an earlier run, and no rewrite
  // followed: BAKER's key record is marked and still names address 3, which
  // JONES uses; BAKER's ageing record is counted free (2 of 5 in use).
  // Summary record 7, which BAKER's record names, has been handed out again.
  Harness harness;
  Acme acme(harness, {"ADAMS", "BAKER", "JONES"}, "U ");
  acme.WriteSummaries(9);
  acme.SetKeyText(1, key_field::kRecordsInUse, " 3");
  acme.SetKeyText(3, key_field::kBillingName, kMarker);
  acme.SetKeyNumber(3, key_field::kAgeingRecordNo, 0);
  acme.SetKeyNumber(3, key_field::kSummaryRecordNo1, 7);
  acme.SetKeyNumber(4, key_field::kAddressRecordNo, 3);
  acme.SetKeyNumber(4, key_field::kSummaryRecordNo1, 8);
  acme.SetAgeingText(1, 2, " 2");
  const std::string baker = acme.KeyRecord(3);
  ASSERT_EQ(Findings(harness), "");

  RemoveAfterLookUp(harness, "JONES", "EY");
  EXPECT_EQ(harness.Line(1), kZone + "*** FILE DISPLAY COMPLETED ***") << harness.Dump();
  EXPECT_EQ(acme.KeyRecord(4).substr(0, 12), kMarker);
  EXPECT_EQ(VoidMark(acme, 8), Int16(32000));
  EXPECT_EQ(acme.SummaryRecord(7), std::string(114, '\x07')) << "the record handed out again";
  EXPECT_EQ(acme.KeyRecord(3), baker);
  EXPECT_EQ(acme.KeyRecord(1).substr(0, 16), Padded(" 2", 12) + Int16(4) + "U ");
  EXPECT_EQ(acme.AgeingRecord(1).substr(0, 16), Padded(" 5", 8) + Padded(" 1", 8));
  EXPECT_EQ(acme.AddressRecord(3).substr(0, 28), Padded(kMarker, 28));
  EXPECT_EQ(Findings(harness), "");
}

TEST(EraseAddressTest, TheBrowseCompletesWhenARemovedEntryTakesThePosition) {
  Harness harness;
  Acme acme(harness, {"ADAMS", "BAKER", "JONES", "SMITH"});
  ShareAddressThree(acme);
  RemoveAfterLookUp(harness, "JONES", "EY");
  EXPECT_EQ(harness.Line(1), kZone + "*** FILE DISPLAY COMPLETED ***") << harness.Dump();
  EXPECT_EQ(harness.Line(3), "  Name:         1) ADAMS LTD");
}

TEST(EraseAddressTest, AskedFirstAndOnlyYErases) {
  struct Case {
    std::string keys;
    int nameRow;  // where the entry is shown again
  };
  const Case kCases[] = {
      {"En", 1},                    // cleared, then the entry
      {"E\r", 0},                   // below the question, without clearing
      {std::string("E\0Y", 3), 1},  // a key without a character answers nothing
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    Harness harness;
    Acme acme(harness, {"ADAMS", "JONES"});
    const std::string key = harness.folder.Read("ACME.KEY");
    const std::string address = harness.folder.Read("ACME.ADD");
    RemoveAfterLookUp(harness, "JONES", c.keys);
    const int nameRow = c.nameRow != 0 ? c.nameRow : harness.FindRow("  Name:         1) ");
    EXPECT_EQ(harness.Line(nameRow), "  Name:         1) JONES LTD") << harness.Dump();
    EXPECT_EQ(harness.FindRow("ARE YOU SURE") != 0, c.nameRow == 0);
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), key);
    EXPECT_EQ(harness.folder.Read("ACME.ADD"), address);
  }
}

TEST(EraseAddressTest, TheQuestionNamesTheBillingName) {
  Harness harness;
  Acme acme(harness, {"JONES"});
  RemoveAfterLookUp(harness, "JONES", "E");
  EXPECT_EQ(harness.Line(22), " *** ARE YOU SURE YOU WANT TO ERASE JONES        ? *** Y/N?")
      << harness.Dump();
  EXPECT_EQ(harness.Line(21), "") << "one blank after the key prompt";
  EXPECT_EQ(harness.screen().CursorRow(), 24);
}

}  // namespace
}  // namespace custaddr::test
