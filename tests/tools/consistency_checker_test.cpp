#include "tools/consistency_checker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "ageing/ageing_file.h"
#include "ageing/new_clients.h"
#include "files/encoding.h"
#include "index/key_file_rewrite.h"
#include "index/sort_name_index.h"
#include "records/address_file.h"
#include "records/billing_name.h"
#include "records/key_file.h"
#include "records/summary_file.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

std::string Dump(const CheckReport& report) {
  std::string text = report.unreadable ? "unreadable: " + *report.unreadable + "\n" : "";
  for (const Finding& finding : report.findings) text += FormatFinding(finding) + "\n";
  return text;
}

CheckReport CheckAcme(const Harness& harness) { return CheckBillingCode(harness.drives, "B", "ACME"); }

// Overwrites bytes of a file in the folder, from `offset` on.
void Patch(Harness& harness, std::string_view name, std::size_t offset, std::string_view bytes) {
  std::string file = harness.folder.Read(name);
  file.replace(offset, bytes.size(), bytes);
  harness.folder.Write(name, file);
}

std::size_t KeyOffset(int recordNo, std::size_t fieldOffset = 0) {
  return 57U * (recordNo - 1) + fieldOffset;
}
std::size_t AgeingOffset(int recordNo, std::size_t fieldOffset = 0) {
  return 96U * (recordNo - 1) + fieldOffset;
}
constexpr std::size_t kAddressNoOffset = 12;
constexpr std::size_t kSummaryNo1Offset = 14;
constexpr std::size_t kAgeingNoOffset = 54;

// What a write cut off leaves that does no harm is told as such, with no
// finding: records counted that no billing name uses (the next opening
// releases them) and a file ending inside a record beyond every count.
TEST(ConsistencyCheckerTest, WhatACutWriteLeftHarmlessIsToldNotCounted) {
  const struct {
    const char* what;
    std::function<void(Harness&)> change;
    const char* file;
    long recordNo;
    const char* note;
  } kCases[] = {
      {"a key record appended and cut short, beyond topRecord",
       [](Harness& h) { h.folder.Write("ACME.KEY", h.folder.Read("ACME.KEY") + "TORN WRITE"); }, "B:ACME.KEY",
       5, "the file ends inside this record (10 of its 57 bytes), which nothing in use leads to"},
      {"the next client's ageing record cut short, beyond lastUsedRecord",
       [](Harness& h) { h.folder.Write("ACME.AGE", h.folder.Read("ACME.AGE") + std::string(40, '\0')); },
       "B:ACME.AGE", 6, "the file ends inside this record (40 of its 96 bytes), which nothing in use"},
      {"an address handed out to a client never counted",
       [](Harness& h) {
         h.folder.Write("ACME.ADD", AddressHeaderBytes(" 5", " 4") + h.folder.Read("ACME.ADD").substr(128) +
                                        AddressRecordBytes("NEW CLIENT"));
       },
       "B:ACME.ADD", 5, "counted in use, but no billing name leads to it"},
      {"an ageing record handed out to a client never counted",
       [](Harness& h) { Patch(h, "ACME.AGE", 0, AgeingHeaderBytes(" 6", " 4", " 1").substr(0, 24)); },
       "B:ACME.AGE", 1, "header inUseCount 4 counts 1 records no billing name holds"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ADAMS", "BAKER", "COOPER"});
    c.change(harness);
    const CheckReport report = CheckAcme(harness);
    EXPECT_TRUE(report.Clean()) << Dump(report);
    ASSERT_EQ(report.harmless.size(), 1U);
    EXPECT_EQ(report.harmless[0].file, c.file);
    EXPECT_EQ(report.harmless[0].recordNo, c.recordNo);
    EXPECT_NE(report.harmless[0].problem.find(c.note), std::string::npos) << report.harmless[0].problem;
  }
}

// A delete cut off after its removal mark lasted, before its releases and
// the count: under the unsorted mark the exit's rewrite counts the names
// afresh, so the count is told as harmless beside the records it left.
TEST(ConsistencyCheckerTest, ACountTheExitsRewriteMendsIsToldNotCounted) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ADAMS", "BAKER", "COOPER"}, "U ");
  Patch(harness, "ACME.KEY", KeyOffset(3), "||||||||.|||" + Int16(0));
  Patch(harness, "ACME.KEY", KeyOffset(3, kAgeingNoOffset), Int16(0));
  const CheckReport report = CheckAcme(harness);
  EXPECT_TRUE(report.Clean()) << Dump(report);
  const Finding expected{
      "B:ACME.KEY", 1,
      "header recordsInUse 4, but 2 billing names are in use (3 expected; a write cut off left "
      "it): leaving the module writes the key file anew and counts them"};
  EXPECT_NE(std::find(report.harmless.begin(), report.harmless.end(), expected), report.harmless.end())
      << Dump(report);
}

// The fixture's files, and sound variants of them, give no finding.
TEST(ConsistencyCheckerTest, TheFixtureBillingCodeIsConsistent) {
  const struct {
    const char* what;
    std::function<void(Harness&)> change;
  } kCases[] = {
      {"as written", [](Harness&) {}},
      {"a pointer to the last record of the summary file",
       [](Harness& h) {
         h.folder.Write("ACME.SUM", ZeroRecord(114U * 3));
         Patch(h, "ACME.KEY", KeyOffset(2, kSummaryNo1Offset), Int16(3));
         Patch(h, "ACME.KEY", KeyOffset(4, kSummaryNo1Offset + 6), Int16(3));
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO", "CHARLIE"});
    c.change(harness);
    const CheckReport report = CheckAcme(harness);
    EXPECT_TRUE(report.Clean()) << Dump(report);
    EXPECT_EQ(report.billingNames, 3);
    EXPECT_EQ(report.addresses, 3);
    EXPECT_EQ(report.ageingRecords, 3);
  }
}

// Each case damages one thing in the clean files of ALPHA, BRAVO and CHARLIE
// (key records 2..4, address records 2..4, ageing records 3..5, ageing header
// 5, 3, 1) and expects exactly one finding.
TEST(ConsistencyCheckerTest, FindsEachFaultOnceWithItsFileAndRecord) {
  struct Case {
    const char* what;
    std::function<void(Harness&)> damage;
    const char* file;
    long recordNo;
    const char* problem;
    std::initializer_list<std::string_view> names = {"ALPHA", "BRAVO", "CHARLIE"};
    const char* sortFlag = "S ";
  };
  const Case kCases[] = {
      {"address number outside the valid range",
       [](Harness& h) { Patch(h, "ACME.KEY", KeyOffset(3, kAddressNoOffset), Int16(0)); }, "B:ACME.KEY", 3,
       "address record 0 is outside 2..10000"},
      {"address number not handed out",
       [](Harness& h) { Patch(h, "ACME.KEY", KeyOffset(3, kAddressNoOffset), Int16(9)); }, "B:ACME.KEY", 3,
       "address record 9 has not been handed out"},
      {"address number beyond the end of the address file",
       [](Harness& h) {
         Patch(h, "ACME.ADD", 0, Padded(" 9", 28) + Padded(" 8", 25));
         Patch(h, "ACME.KEY", KeyOffset(3, kAddressNoOffset), Int16(7));
       },
       "B:ACME.KEY", 3, "address record 7 lies beyond the end of the address file"},
      {"address of a live name marked removed (an erase cut off)",
       [](Harness& h) { Patch(h, "ACME.ADD", 128U * 2, "||||||||.|||"); }, "B:ACME.KEY", 3,
       "address record 3 is marked removed"},
      {"address count above the records handed out",
       [](Harness& h) { Patch(h, "ACME.ADD", 28, Padded(" 7", 25)); }, "B:ACME.ADD", 1,
       "header addressCount 7 exceeds the 3 records handed out"},
      {"address count below the addresses in use",
       [](Harness& h) { Patch(h, "ACME.ADD", 28, Padded(" 1", 25)); }, "B:ACME.ADD", 1,
       "header addressCount 1 is below the 3 address records in use"},
      {"address topRecord beyond the last valid record",
       [](Harness& h) { Patch(h, "ACME.ADD", 0, Padded(" 10001", 28) + Padded(" 10000", 25)); }, "B:ACME.ADD",
       1, "header topRecord 10001 is above 10000"},
      {"key recordsInUse disagreeing with the names",
       [](Harness& h) { Patch(h, "ACME.KEY", 0, Padded(" 9", 12)); }, "B:ACME.KEY", 1,
       "header recordsInUse 9, but 3 billing names are in use (4 expected)"},
      {"key topRecord beyond the end of the file", [](Harness& h) { Patch(h, "ACME.KEY", 12, Int16(7)); },
       "B:ACME.KEY", 1, "header topRecord 7, but the file holds records only up to 4"},
      {"key topRecord below 1", [](Harness& h) { Patch(h, "ACME.KEY", 12, Int16(0)); }, "B:ACME.KEY", 1,
       "header topRecord 0 is below 1"},
      {"a sort flag that is neither S nor U",
       [](Harness&) {},
       "B:ACME.KEY",
       1,
       "header sortFlag \"X\" is neither S nor U",
       {"ALPHA", "BRAVO", "CHARLIE"},
       "X "},
      {"a billing name twice",
       [](Harness&) {},
       "B:ACME.KEY",
       4,
       "billing name \"ALPHA\" is also in record 2",
       {"ALPHA", "BRAVO", "ALPHA"},
       "U "},
      {"a billing name not in its stored form",
       [](Harness&) {},
       "B:ACME.KEY",
       3,
       "billing name \"BR AVO\" is not a stored billing name",
       {"ALPHA", "BR AVO", "CHARLIE"},
       "U "},
      {"an ageing record held by two clients",
       [](Harness& h) { Patch(h, "ACME.KEY", KeyOffset(4, kAgeingNoOffset), Int16(4)); }, "B:ACME.KEY", 4,
       "ageing record 4 is also held by billing name \"BRAVO\""},
      {"an ageing record not handed out yet",
       [](Harness& h) { Patch(h, "ACME.KEY", KeyOffset(4, kAgeingNoOffset), Int16(9)); }, "B:ACME.KEY", 4,
       "ageing record 9 has not been handed out (lastUsedRecord 5)"},
      {"an ageing record beyond the end of the ageing file",
       [](Harness& h) { h.folder.Write("ACME.AGE", h.folder.Read("ACME.AGE").substr(0, 96U * 4)); },
       "B:ACME.KEY", 4, "ageing record 5 lies beyond the end of the ageing file"},
      {"an ageing amount that is no number",
       [](Harness& h) { Patch(h, "ACME.AGE", AgeingOffset(4, 8), std::string(8, '\xFF')); }, "B:ACME.AGE", 4,
       "field 2 holds no finite amount"},
      {"inUseCount above lastUsedRecord - 2", [](Harness& h) { Patch(h, "ACME.AGE", 8, Padded(" 4", 8)); },
       "B:ACME.AGE", 1, "header inUseCount 4 exceeds lastUsedRecord - 2 (3)"},
      {"inUseCount below the clients holding records",
       [](Harness& h) { Patch(h, "ACME.AGE", 8, Padded(" 2", 8)); }, "B:ACME.AGE", 1,
       "header inUseCount 2 is below the 3 billing names holding an ageing record"},
      {"an ageing header that calls for a rebuild",
       [](Harness& h) { Patch(h, "ACME.AGE", 0, Padded(" 0", 8)); }, "B:ACME.AGE", 1,
       "header lastUsedRecord 0 is below 3: the next opening rebuilds the file"},
      {"a period outside 1..4", [](Harness& h) { Patch(h, "ACME.AGE", 16, Padded(" 7", 8)); }, "B:ACME.AGE",
       1, "header currentPeriod 7 is outside 1..4"},
      {"figures in the record the next client gets",
       [](Harness& h) {
         h.folder.Write("ACME.AGE", h.folder.Read("ACME.AGE") + EncodeDouble(12.5) + ZeroRecord(88));
       },
       "B:ACME.AGE", 6, "the record the next client will be given is not empty"},
      {"an address file ending inside a record it counts",
       [](Harness& h) { h.folder.Write("ACME.ADD", h.folder.Read("ACME.ADD").substr(0, 128U * 3 + 10)); },
       "B:ACME.ADD", 4, "the file ends inside this record (10 of its 128 bytes)"},
      {"a summary record number beyond the summary file",
       [](Harness& h) { Patch(h, "ACME.KEY", KeyOffset(2, kSummaryNo1Offset), Int16(5)); }, "B:ACME.KEY", 2,
       "summary record 5 of period 1 lies beyond the end of the summary file"},
      {"a summary record number one past the last",
       [](Harness& h) {
         h.folder.Write("ACME.SUM", ZeroRecord(114U * 3));
         Patch(h, "ACME.KEY", KeyOffset(3, kSummaryNo1Offset + 2), Int16(4));
       },
       "B:ACME.KEY", 3, "summary record 4 of period 2 lies beyond the end of the summary file"},
      {"a missing summary file", [](Harness& h) { h.folder.Remove("ACME.SUM"); }, "B:ACME.SUM", 0,
       "the file is missing"},
      {"a missing ageing file", [](Harness& h) { h.folder.Remove("ACME.AGE"); }, "B:ACME.AGE", 0,
       "the file is missing"},
      {"a compaction left unfinished", [](Harness& h) { h.folder.Write("NEWAGEXX.AGE", ""); },
       "B:NEWAGEXX.AGE", 0, "the ageing file compaction was left unfinished"},
      {"a compaction's renumbering left unfinished", [](Harness& h) { Patch(h, "ACME.AGE", 15, "K"); },
       "B:ACME.AGE", 1, "compaction left unfinished"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", c.names, c.sortFlag);
    c.damage(harness);
    const CheckReport report = CheckAcme(harness);
    ASSERT_FALSE(report.unreadable) << *report.unreadable;
    ASSERT_EQ(report.findings.size(), 1U) << Dump(report);
    EXPECT_EQ(report.findings[0].file, c.file);
    EXPECT_EQ(report.findings[0].recordNo, c.recordNo);
    EXPECT_NE(report.findings[0].problem.find(c.problem), std::string::npos) << report.findings[0].problem;
  }
}

// A key file marked sorted over a removed name or a name out of order is
// what a delete or a billing-name change cut off before its unsorted mark
// lasted leaves. The next opening marks it unsorted and counts its names, so
// it is told, not counted, as long as the opening gets that far.
TEST(ConsistencyCheckerTest, ASortedMarkTheNextOpeningTakesBackIsToldNotCounted) {
  const struct {
    const char* what;
    std::initializer_list<std::string_view> names;
    std::function<void(Harness&)> left;
    bool mended;  // told as harmless; else counted
    std::vector<std::pair<long, const char*>> told;
  } kCases[] = {
      {"a delete's removal marker alone",
       {"ALPHA", "BRAVO", "CHARLIE"},
       [](Harness& h) {
         Patch(h, "ACME.KEY", KeyOffset(3), "||||||||.|||" + Int16(0));
         Patch(h, "ACME.KEY", KeyOffset(3, kAgeingNoOffset), Int16(0));
       },
       true,
       {{3,
         "a removed billing name under the header's sorted mark (a write cut off left it): the next opening "
         "marks the key file unsorted, and leaving the module writes it anew without the removed names"},
        {1,
         "header recordsInUse 4, but 2 billing names are in use (3 expected; a write cut off left it): the "
         "next opening counts them afresh"}}},
      {"a billing-name change alone",
       {"BRAVO", "ALPHA", "CHARLIE"},
       [](Harness&) {},
       true,
       {{3,
         "billing name \"ALPHA\" is out of name order under the header's sorted mark (it follows "
         "\"BRAVO\"; a write cut off left it): the next opening marks the key file unsorted, and leaving "
         "the module writes it anew in name order"}}},
      // More names than the index holds stop the opening before it mends anything.
      {"a header the opening stops at",
       {"BRAVO", "ALPHA", "CHARLIE"},
       [](Harness& h) { Patch(h, "ACME.KEY", 12, Int16(1002)); },
       false,
       {{3,
         "billing name \"ALPHA\" is out of name order under the header's sorted mark (it follows "
         "\"BRAVO\")"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", c.names);
    c.left(harness);
    const CheckReport report = CheckAcme(harness);
    ASSERT_FALSE(report.unreadable) << *report.unreadable;
    if (c.mended) {
      EXPECT_TRUE(report.Clean()) << Dump(report);
    }
    const std::vector<Finding>& list = c.mended ? report.harmless : report.findings;
    std::string listed;
    for (const Finding& finding : list) listed += FormatFinding(finding) + "\n";
    for (const auto& [recordNo, problem] : c.told) {
      const Finding expected{"B:ACME.KEY", recordNo, problem};
      EXPECT_NE(std::find(list.begin(), list.end(), expected), list.end())
          << FormatFinding(expected) << "\nnot in:\n"
          << listed;
    }
  }
}

TEST(ConsistencyCheckerTest, FilesThatCannotBeReadAreReportedNotThrown) {
  struct Case {
    const char* what;
    std::function<void(Harness&)> damage;
    const char* reason;
  };
  const Case kCases[] = {
      {"no such billing code", [](Harness& h) { h.folder.Remove("ACME.ADD"); }, "DOS error 53"},
      {"no key file", [](Harness& h) { h.folder.Remove("ACME.KEY"); }, "DOS error 53"},
      {"a folder in place of the key file",
       [](Harness& h) {
         h.folder.Remove("ACME.KEY");
         std::filesystem::create_directory(h.folder.path() / "ACME.KEY");
       },
       "DOS error 53"},
      // Opened as the module opens them: a pipe is no file of records, and a
      // link must lead inside the drive's folder.
      {"a pipe in place of the key file",
       [](Harness& h) {
         h.folder.Remove("ACME.KEY");
         ASSERT_EQ(::mkfifo((h.folder.path() / "ACME.KEY").c_str(), 0600), 0);
       },
       "DOS error 75"},
      {"an address file reached by a link leading outside the drive",
       [](Harness& h) {
         const auto data = h.folder.path() / "data";
         std::filesystem::create_directory(data);
         for (const char* name : {"ACME.KEY", "ACME.SUM", "ACME.AGE"})
           std::filesystem::rename(h.folder.path() / name, data / name);
         std::filesystem::create_symlink(h.folder.path() / "ACME.ADD", data / "ACME.ADD");
         h.drives.SetFolder('B', data);
       },
       "DOS error 75"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA"});
    c.damage(harness);
    const CheckReport report = CheckAcme(harness);
    ASSERT_TRUE(report.unreadable);
    EXPECT_NE(report.unreadable->find(c.reason), std::string::npos) << *report.unreadable;
  }
  Harness harness;
  DriveMap missingDrive;
  missingDrive.SetFolder('B', harness.folder.path() / "no such folder");
  const CheckReport report = CheckBillingCode(missingDrive, "B", "ACME");
  ASSERT_TRUE(report.unreadable);
  EXPECT_NE(report.unreadable->find("DOS error 71"), std::string::npos) << *report.unreadable;
}

// The check works on the files as they stood at one moment: it reads them
// until two readings in a row are alike. `before` holds ALPHA and BRAVO,
// `after` adds CHARLIE; a torn reading has the address and ageing files of
// `before` with the key file of `after`, as a reading beside the adding of
// CHARLIE may see them.
TEST(ConsistencyCheckerTest, ChecksTheFilesAsTheyStoodAtOneMoment) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO"});
  const BillingCodeView before = ReadBillingCodeView(harness.drives, "B", "ACME");
  WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO", "CHARLIE"});
  const BillingCodeView after = ReadBillingCodeView(harness.drives, "B", "ACME");
  BillingCodeView torn = before;
  torn.files.key = after.files.key;
  ASSERT_FALSE(CheckClientFiles(torn.files).Clean()) << "a torn reading shows faults the files never had";

  const struct {
    const char* what;
    std::vector<const BillingCodeView*> readings;
    std::size_t taken;
    int billingNames;  // 0: the files kept changing
  } kCases[] = {
      {"files at rest", {&after, &after}, 2, 3},
      {"a write between the reads of two files", {&torn, &after, &after}, 3, 3},
      {"a write after the first reading", {&before, &after, &after}, 3, 3},
      {"steady at the last reading", {&torn, &before, &torn, &after, &before, &before}, 6, 2},
      {"files changing under every reading", {&torn, &after, &torn, &after, &torn, &after}, 6, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::size_t taken = 0;
    const CheckReport report = CheckBillingCode([&] { return *c.readings.at(taken++); });
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(report.keptChanging, c.billingNames == 0);
    if (c.billingNames == 0) {
      ASSERT_TRUE(report.unreadable);
      EXPECT_NE(report.unreadable->find("kept changing"), std::string::npos) << *report.unreadable;
      EXPECT_TRUE(report.findings.empty()) << Dump(report);
      continue;
    }
    EXPECT_TRUE(report.Clean()) << Dump(report);
    EXPECT_EQ(report.billingNames, c.billingNames);
  }
}

// What a key-file rewrite cut off leaves beside a whole key file (its
// rename never happened) is harmless: the next rewrite makes its temporary
// file anew, and nothing reads the old file's backup. Beside a key file that
// is missing or ends inside a record, either may hold the only copy.
TEST(ConsistencyCheckerTest, ARewritesLeftoverBesideAWholeKeyFileIsHarmless) {
  const struct {
    const char* what;
    std::function<void(Harness&)> leave;
    std::vector<std::string> harmless;  // the files of the harmless notes
    std::vector<std::string> findings;  // the files of the findings
  } kCases[] = {
      {"an empty temporary file", [](Harness& h) { h.folder.Write("TMPFLE", ""); }, {"B:TMPFLE"}, {}},
      {"a temporary file written whole",
       [](Harness& h) { h.folder.Write("TMPFLE", h.folder.Read("ACME.KEY")); },
       {"B:TMPFLE"},
       {}},
      {"the old key file's backup",
       [](Harness& h) { h.folder.Write("ABABAB", h.folder.Read("ACME.KEY")); },
       {"B:ABABAB"},
       {}},
      {"the temporary file beside no key file",
       [](Harness& h) {
         h.folder.Write("TMPFLE", h.folder.Read("ACME.KEY"));
         h.folder.Remove("ACME.KEY");
       },
       {},
       {"B:TMPFLE"}},
      {"both beside no key file",
       [](Harness& h) {
         h.folder.Write("TMPFLE", h.folder.Read("ACME.KEY"));
         h.folder.Write("ABABAB", h.folder.Read("ACME.KEY"));
         h.folder.Remove("ACME.KEY");
       },
       {},
       {"B:TMPFLE", "B:ABABAB"}},
      {"the temporary file beside a key file cut short",
       [](Harness& h) {
         h.folder.Write("TMPFLE", h.folder.Read("ACME.KEY"));
         h.folder.Write("ACME.KEY", h.folder.Read("ACME.KEY").substr(0, 57U * 2 + 20));
       },
       {},
       {"B:TMPFLE", "B:ACME.KEY"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ADAMS", "BAKER"});
    c.leave(harness);
    const CheckReport report = CheckAcme(harness);
    std::vector<std::string> harmless;
    for (const Finding& note : report.harmless) {
      // A key record cut short leaves its ageing record to no one as well.
      if (note.file != "B:ACME.AGE") harmless.push_back(note.file);
    }
    std::vector<std::string> findings;
    for (const Finding& finding : report.findings) findings.push_back(finding.file);
    EXPECT_EQ(harmless, c.harmless) << Dump(report);
    EXPECT_EQ(findings, c.findings) << Dump(report);
  }
}

// Notes of one kind are one line with their count and first record numbers.
TEST(ConsistencyCheckerTest, FindingsOfOneKindShareALine) {
  const std::string unused = "counted in use, but no billing name leads to it";
  const std::string torn = "the file ends inside this record";
  const auto records = [](const std::string& file, const std::string& problem, std::vector<long> numbers) {
    std::vector<Finding> findings;
    for (const long recordNo : numbers) findings.push_back({file, recordNo, problem});
    return findings;
  };
  const auto join = [](std::vector<Finding> a, const std::vector<Finding>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* what;
    std::vector<Finding> findings;
    std::vector<std::string> lines;
  } kCases[] = {
      {"one alone", records("B:ACME.ADD", unused, {7}), {"B:ACME.ADD record 7: " + unused}},
      {"three alike",
       records("B:ACME.ADD", unused, {4, 5, 9}),
       {"B:ACME.ADD 3 records (4, 5, 9): " + unused}},
      {"190 alike",
       records("B:ACME.ADD", unused,
               [] {
                 std::vector<long> numbers;
                 for (long n = 10; n < 200; ++n) numbers.push_back(n);
                 return numbers;
               }()),
       {"B:ACME.ADD 190 records (10, 11, 12, 13, 14, ...): " + unused}},
      {"two kinds, in the order of their first ones",
       join(join(records("B:ACME.ADD", unused, {4}), records("B:ACME.AGE", torn, {6})),
            records("B:ACME.ADD", unused, {5})),
       {"B:ACME.ADD 2 records (4, 5): " + unused, "B:ACME.AGE record 6: " + torn}},
      {"one problem in two files",
       join(records("B:ACME.ADD", torn, {4, 5}), records("B:ACME.KEY", torn, {3, 4})),
       {"B:ACME.ADD 2 records (4, 5): " + torn, "B:ACME.KEY 2 records (3, 4): " + torn}},
      {"a whole file's note", {{"B:TMPFLE", 0, "left"}}, {"B:TMPFLE: left"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FormatGroupedFindings(c.findings), c.lines);
  }
}

// While a module has the billing code open (holds the lock on its key
// file), the work files it makes and the compaction's mark are its work in
// progress, not findings.
TEST(ConsistencyCheckerTest, WorkInProgressOfAModuleIsNoFinding) {
  const struct {
    const char* what;
    std::function<void(Harness&)> prepare;
    bool open;
    const char* file;
    long recordNo;
    const char* problem;
    bool inProgress;
  } kCases[] = {
      {"the key-file rewrite's temporary file", [](Harness& h) { h.folder.Write("TMPFLE", ""); }, true,
       "B:TMPFLE", 0, "the key-file rewrite is in progress in the other run", true},
      {"the compaction's new file", [](Harness& h) { h.folder.Write("NEWAGEXX.AGE", ""); }, true,
       "B:NEWAGEXX.AGE", 0, "the ageing file compaction is in progress in the other run", true},
      {"the compaction's mark", [](Harness& h) { Patch(h, "ACME.AGE", 15, "K"); }, true, "B:ACME.AGE", 1,
       "compaction in progress in the other run", true},
      {"the compaction's new file with no module running",
       [](Harness& h) { h.folder.Write("NEWAGEXX.AGE", ""); }, false, "B:NEWAGEXX.AGE", 0,
       "the ageing file compaction was left unfinished", false},
      {"the mark with no module running", [](Harness& h) { Patch(h, "ACME.AGE", 15, "K"); }, false,
       "B:ACME.AGE", 1, "compaction left unfinished", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO"});
    c.prepare(harness);
    if (c.open) {
      harness.module.clientFiles.dataDrive = "B";
      harness.module.clientFiles.billingCodeName = "ACME";
      OpenKeyFile(harness.module.clientFiles);
      harness.module.clientFiles.files.Lock(handle::kKey);
    }
    const CheckReport report = CheckAcme(harness);
    EXPECT_EQ(report.openInModule, c.open);
    const std::vector<Finding>& listed = c.inProgress ? report.inProgress : report.findings;
    const std::vector<Finding>& others = c.inProgress ? report.findings : report.inProgress;
    EXPECT_TRUE(others.empty()) << Dump(report);
    ASSERT_EQ(listed.size(), 1U) << Dump(report);
    EXPECT_EQ(listed[0].file, c.file);
    EXPECT_EQ(listed[0].recordNo, c.recordNo);
    EXPECT_NE(listed[0].problem.find(c.problem), std::string::npos) << listed[0].problem;
  }
}

// Whatever the four files hold, the checker answers without failing.
TEST(ConsistencyCheckerTest, AnyBytesGiveAReport) {
  std::mt19937 random(11);
  for (int run = 0; run < 300; ++run) {
    ClientFileBytes files;
    files.dataDrive = "B";
    files.billingCodeName = "ACME";
    auto bytes = [&random](std::size_t length) {
      std::string text(random() % length, '\0');
      for (char& c : text) c = static_cast<char>(random() % 4 == 0 ? '|' : random());
      return text;
    };
    files.address = bytes(2000);
    files.key = bytes(600);
    if (random() % 2 == 0) files.summary = bytes(400);
    if (random() % 2 == 0) files.ageing = bytes(1000);
    const CheckReport report = CheckClientFiles(files);
    EXPECT_FALSE(report.unreadable);
  }
}

TEST(ConsistencyCheckerTest, ANewBillingCodeOpenedByTheDialoguesIsConsistent) {
  Harness harness;
  harness.WriteDiskDrive();
  harness.module.commandTail = "ACME";
  harness.Keys("oOx");  // a new address file and key file, then leave
  harness.Run();
  const CheckReport report = CheckAcme(harness);
  EXPECT_TRUE(report.Clean()) << Dump(report);
}

// Adds a client with an address of its own through the writer of new clients.
void AddClient(Module& module, std::string_view billingName) {
  NewClient client;
  client.billingName = PaddedBillingName(billingName);
  client.addressRecordNo = ReserveAddressRecord(module.clientFiles);
  client.addressLines = {std::string(billingName) + " LTD", "", "", "", ""};
  client.rateVersion = "0";
  NewClientBatch batch(module.clientFiles);
  batch.Add(client);
  batch.Finish();
}

// Erases the client at an index position with its address, as the look-up's E does.
void EraseClient(Module& module, int position) {
  FileTable& files = module.clientFiles.files;
  const int recordNo = module.clientFiles.nameIndex[position].indexRecordNo;
  files.ReadRecord(handle::kKey, recordNo);
  const int addressRecordNo = DecodeInt16(files.Field(handle::kKey, key_field::kAddressRecordNo));
  files.SetField(handle::kKey, key_field::kBillingName, kRemovalMarker);
  files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(0));
  files.WriteRecord(handle::kKey, recordNo);
  ReleaseAgeingRecord(module.clientFiles);
  module.clientFiles.nameIndex[position] = {std::string(kRemovalMarker), 0};
  UpdateKeyHeader(module.clientFiles, module.clientFiles.key.recordsInUse - 1,
                  module.clientFiles.key.topRecord);
  ReleaseAddressRecord(module.clientFiles, addressRecordNo);
}

void OpenAcme(Module& module) {
  module.clientFiles.dataDrive = "B";
  module.clientFiles.billingCodeName = "ACME";
  OpenAddressFile(module.clientFiles);
  OpenKeyFile(module.clientFiles);
  ReadKeyHeader(module.clientFiles);
  AlignAddressHeader(module.clientFiles, module.clientFiles.key.topRecord);
  OpenAgeingFile(module.clientFiles, module.notices);
  LoadNameIndex(module.clientFiles);
  OpenSummaryFile(module.clientFiles);
}

TEST(ConsistencyCheckerTest, FilesKeptByTheRecordLayersStayConsistent) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO", "CHARLIE"});
  // An ageing file due for compaction: 120 - 3 is above 100.
  Patch(harness, "ACME.AGE", 0, Padded(" 120", 8));
  harness.folder.Write("ACME.AGE", harness.folder.Read("ACME.AGE") + std::string(96U * 115, '\0'));
  Module& module = harness.module;
  OpenAcme(module);
  EXPECT_LT(harness.folder.Read("ACME.AGE").size(), 96U * 10) << "not compacted";
  EXPECT_TRUE(CheckAcme(harness).Clean()) << "after the compaction\n" << Dump(CheckAcme(harness));

  AddClient(module, "ZULU");
  AddClient(module, "DELTA");
  EXPECT_TRUE(CheckAcme(harness).Clean()) << "after adding\n" << Dump(CheckAcme(harness));

  EraseClient(module, 2);
  EXPECT_TRUE(CheckAcme(harness).Clean()) << "after erasing\n" << Dump(CheckAcme(harness));
  AddClient(module, "ECHO");  // reuses the erased address record
  EXPECT_TRUE(CheckAcme(harness).Clean()) << "after reusing an address\n" << Dump(CheckAcme(harness));

  SortNameIndex(module.clientFiles.nameIndex, module.notices);
  RewriteKeyFile(module.clientFiles, module.notices);
  const CheckReport report = CheckAcme(harness);
  EXPECT_TRUE(report.Clean()) << "after the rewrite\n" << Dump(report);
  EXPECT_EQ(report.billingNames, 5);
}

}  // namespace
}  // namespace custaddr::test
