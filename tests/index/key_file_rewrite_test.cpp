#include "index/key_file_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "index/sort_name_index.h"
#include "index_fixture.h"
#include "support/faulty_disk.h"
#include "support/one_record_forms.h"
#include "text/dos_error.h"

namespace custaddr::test {
namespace {

constexpr std::size_t kLength = 57;
const std::string kNoOkMark("\0\0", 2);

// Key record r of the old file; its address record number 10 x r shows where a copy came from.
std::string OldRecord(std::string_view name, int recordNo) {
  return KeyRecordBytes(name, 10 * recordNo, recordNo + 1);
}

// An unsorted key file holding these names as records 2, 3, ...
std::string OldKeyFile(const std::vector<std::string>& names, std::string_view okMark = kNoOkMark) {
  const int top = static_cast<int>(names.size()) + 1;
  std::string bytes = KeyHeaderBytes(" 9", top, "U ", okMark);
  for (int recordNo = 2; recordNo <= top; ++recordNo) bytes += OldRecord(names[recordNo - 2], recordNo);
  return bytes;
}

TEST(KeyFileRewriteTest, WritesTheLiveNamesInIndexOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> oldNames;  // key records 2, 3, ...
    Entries sortedIndex;
    std::string okMark;
    std::vector<int> newRecords;  // old record number of new records 2, 3, ...
    std::string header;
  };
  const Case kCases[] = {
      {"removed names dropped",
       {"JONES", "SMITH", "ADAMS", kRemoved, kRemoved},
       {{"ADAMS", 4}, {"JONES", 2}, {"SMITH", 3}, {kRemoved, 5}, {kRemoved, 0}},
       kNoOkMark,
       {4, 2, 3},
       KeyHeaderBytes(" 4", 4, "S ")},
      {"okMark of a sibling program kept",
       {"JONES", "ADAMS"},
       {{"ADAMS", 3}, {"JONES", 2}},
       "OK",
       {3, 2},
       KeyHeaderBytes(" 3", 3, "S ", "OK")},
      {"every name removed",
       {kRemoved, kRemoved},
       {{kRemoved, 2}, {kRemoved, 0}},
       "OK",
       {},
       KeyHeaderBytes(" 1", 1, "S ", "OK")},
      {"a name sorting after the marker kept",
       {"~TILDE", "ADAMS", kRemoved,
        "\x8E"
        "BERG"},
       {{"ADAMS", 3},
        {kRemoved, 4},
        {"~TILDE", 2},
        {"\x8E"
         "BERG",
         5}},
       kNoOkMark,
       {3, 2, 5},
       KeyHeaderBytes(" 4", 4, "S ")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    const std::string oldFile = OldKeyFile(c.oldNames, c.okMark);
    harness.folder.Write("ACME.KEY", oldFile);
    OpenAcmeKeyFile(harness);
    SetIndex(harness.module.clientFiles.nameIndex, c.sortedIndex);

    RewriteKeyFile(harness.module.clientFiles, harness.module.notices);

    std::string expected = c.header;
    for (const int oldRecordNo : c.newRecords) expected += RecordOf(oldFile, kLength, oldRecordNo);
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), expected);
    EXPECT_FALSE(harness.folder.Exists("TMPFLE"));
    EXPECT_FALSE(harness.folder.Exists("ABABAB"));
    EXPECT_EQ(harness.Line(1), "");
    EXPECT_EQ(harness.Line(2), kZone + " --- NEW FILE WRITTEN ---");
    EXPECT_EQ(harness.screen().CursorRow(), 3);
    EXPECT_FALSE(harness.files.IsOpen(handle::kKey));
  }
}

TEST(KeyFileRewriteTest, ASortedKeyFileIsLeftAlone) {
  Harness harness;
  const std::string keyFile = KeyHeaderBytes(" 3", 3, "S ") + OldRecord("ADAMS", 2) + OldRecord(kRemoved, 3);
  harness.folder.Write("ACME.KEY", keyFile);
  OpenAcmeKeyFile(harness);
  SetIndex(harness.module.clientFiles.nameIndex, {{"ADAMS", 2}, {kRemoved, 0}});
  harness.screen().PrintText("THE MODULE MENU");

  RewriteKeyFile(harness.module.clientFiles, harness.module.notices);

  EXPECT_EQ(harness.folder.Read("ACME.KEY"), keyFile);
  EXPECT_FALSE(harness.folder.Exists("TMPFLE"));
  EXPECT_EQ(harness.FindRow("THE MODULE MENU"), 1);
  EXPECT_EQ(harness.FindRow("---"), 0);
  EXPECT_TRUE(harness.files.IsOpen(handle::kKey));
}

// The exit sorts first; a backup name and a longer TMPFLE left by a rewrite
// that once stopped half-way leave no trace in the new key file.
TEST(KeyFileRewriteTest, ExitSortRewritesDespiteLeftoversOfAnEarlierFailure) {
  Harness harness;
  const std::string oldFile = OldKeyFile({"SMITH", kRemoved, "ADAMS"});
  harness.folder.Write("ACME.KEY", oldFile);
  harness.folder.Write("ABABAB", "AN OLD KEY FILE");
  const std::string staleRecord(kLength, 'X');
  std::string staleTemporary;
  for (int recordNo = 1; recordNo <= 6; ++recordNo) staleTemporary += staleRecord;
  harness.folder.Write("TMPFLE", staleTemporary);
  OpenAcmeKeyFile(harness);
  SetIndex(harness.module.clientFiles.nameIndex, {{"SMITH", 2}, {kRemoved, 0}, {"ADAMS", 4}});
  harness.module.clientFiles.nameIndex.indexSortState = 'U';

  SortNameIndex(harness.module.clientFiles.nameIndex, harness.module.notices);
  RewriteKeyFile(harness.module.clientFiles, harness.module.notices);

  EXPECT_EQ(harness.folder.Read("ACME.KEY"),
            KeyHeaderBytes(" 3", 3, "S ") + RecordOf(oldFile, kLength, 4) + RecordOf(oldFile, kLength, 2));
  EXPECT_EQ(harness.folder.Read("ABABAB"), "AN OLD KEY FILE");
  EXPECT_FALSE(harness.folder.Exists("TMPFLE"));
  EXPECT_EQ(harness.Line(2), kZone + " --- NEW FILE WRITTEN ---");
}

TEST(KeyFileRewriteTest, AFailureWhileWritingLeavesTheKeyFileAsItWas) {
  Harness harness;
  const std::string oldFile = OldKeyFile({"JONES", "ADAMS"});
  harness.folder.Write("ACME.KEY", oldFile);
  OpenAcmeKeyFile(harness);
  // A live entry without a key record: reading record 0 is refused half-way through the copy.
  SetIndex(harness.module.clientFiles.nameIndex, {{"ADAMS", 3}, {"JONES", 0}});

  try {
    RewriteKeyFile(harness.module.clientFiles, harness.module.notices);
    ADD_FAILURE() << "the copy of record 0 was not refused";
  } catch (const DosError& error) {
    EXPECT_EQ(error.Number(), dos_error::kBadRecordNumber);
  }

  EXPECT_EQ(harness.folder.Read("ACME.KEY"), oldFile);
  EXPECT_EQ(harness.Line(1), "");
  EXPECT_EQ(harness.Line(2), kZone + " --- NOW WRITING SORTED FILE TO DISK ---");
  EXPECT_EQ(harness.Line(3), kZone + "--- THIS MAY TAKE A WHILE, PLEASE WAIT ---");
  EXPECT_EQ(harness.FindShownRow("PLEASE WAIT"), 3) << "the notice is drawn before the copy begins";
}

// The new key file goes out in one write, the old records come in one read;
// the key file and the screen end as the rewrite one record at a time leaves
// them, the error of an entry without a record included.
TEST(KeyFileRewriteTest, OneReadAndOneWriteLeaveWhatOneRecordAtATimeLeaves) {
  std::mt19937 random(6);
  std::vector<std::string> names;
  Entries scattered;
  for (int recordNo = 2; recordNo <= 1000; ++recordNo) {
    const bool removed = random() % 10 == 0;
    names.push_back(removed ? kRemoved : "N" + std::to_string(random() % 100000));
    scattered.emplace_back(names.back(), removed && recordNo % 2 == 0 ? 0 : recordNo);
  }
  std::shuffle(scattered.begin(), scattered.end(), random);
  struct Case {
    const char* what;
    std::string oldFile;
    Entries index;
  };
  const Case kCases[] = {
      {"999 names in any order", OldKeyFile(names, "OK"), scattered},
      {"every name removed", OldKeyFile({kRemoved, kRemoved}), {{kRemoved, 2}, {kRemoved, 0}}},
      {"a record past the end of the file", OldKeyFile({"JONES", "ADAMS"}), {{"ADAMS", 3}, {"ZED", 9}}},
      {"a live entry without a record", OldKeyFile({"JONES", "ADAMS"}), {{"ADAMS", 3}, {"JONES", 0}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness blocks;
    Harness oneByOne;
    for (Harness* harness : {&blocks, &oneByOne}) {
      harness->folder.Write("ACME.KEY", c.oldFile);
      OpenAcmeKeyFile(*harness);
      SetIndex(harness->module.clientFiles.nameIndex, c.index);
    }

    const auto errorOf = [](auto rewrite) {
      try {
        rewrite();
        return 0;
      } catch (const DosError& error) {
        return error.Number();
      }
    };
    EXPECT_EQ(errorOf([&] { RewriteKeyFile(blocks.module.clientFiles, blocks.module.notices); }),
              errorOf([&] { RewriteKeyFileOneByOne(oneByOne.module); }));

    EXPECT_EQ(blocks.folder.Read("ACME.KEY"), oneByOne.folder.Read("ACME.KEY"));
    EXPECT_EQ(blocks.Dump(), oneByOne.Dump());
    // Done, every file is closed; after an error the start-up opens them anew.
    EXPECT_EQ(blocks.files.IsOpen(handle::kKey), oneByOne.files.IsOpen(handle::kKey));
  }
}

// The rewrite of ACME's unsorted key file JONES, removed, ADAMS.
const Entries kRewriteIndex = {{"ADAMS", 4}, {"JONES", 2}, {kRemoved, 0}};

void StartRewrite(Harness& harness, const std::string& oldFile) {
  harness.folder.Write("ACME.KEY", oldFile);
  OpenAcmeKeyFile(harness);
  SetIndex(harness.module.clientFiles.nameIndex, kRewriteIndex);
}

// A disk error or a kill at any call: the key file's name holds the whole old
// file or the whole new one, and the next exit's rewrite ends as one that
// was never disturbed.
TEST(KeyFileRewriteTest, ADiskErrorOrAKillAnywhereLeavesTheOldFileOrTheNewOne) {
  const std::string oldFile = OldKeyFile({"JONES", kRemoved, "ADAMS"});
  Harness clean;
  StartRewrite(clean, oldFile);
  const FaultyDisk::Counts before = clean.disk.AllCounts();
  RewriteKeyFile(clean.module.clientFiles, clean.module.notices);
  const std::string newFile = clean.folder.Read("ACME.KEY");
  const std::vector<DiskFault> faults = FaultsAtEveryCall(before, clean.disk.AllCounts());
  // The new key file goes out in one write; the old one comes in one read.
  const auto made = [&](DiskCall call) {
    return clean.disk.Count(call) - before[static_cast<std::size_t>(call)];
  };
  EXPECT_EQ(made(DiskCall::kWrite), 1);
  EXPECT_EQ(made(DiskCall::kRead), 3);
  ASSERT_GE(faults.size(), 16U);

  for (const DiskFault& fault : faults) {
    SCOPED_TRACE(fault.Describe());
    Harness harness;
    StartRewrite(harness, oldFile);
    fault.ArmOn(harness.disk);
    try {
      RewriteKeyFile(harness.module.clientFiles, harness.module.notices);
    } catch (const DosError&) {
      EXPECT_FALSE(fault.stop);
    } catch (const RunStopped&) {
      EXPECT_TRUE(fault.stop);
    }
    const std::string left = harness.folder.Read("ACME.KEY");
    EXPECT_TRUE(left == oldFile || left == newFile);

    harness.disk.ClearFaults();
    harness.files.CloseAll();
    OpenAcmeKeyFile(harness);
    SetIndex(harness.module.clientFiles.nameIndex,
             left == oldFile ? kRewriteIndex : Entries{{"ADAMS", 2}, {"JONES", 3}});
    RewriteKeyFile(harness.module.clientFiles, harness.module.notices);
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), newFile);
  }
}

TEST(KeyFileRewriteTest, ATmpfleLeftAsALinkLeadsNoWriteOutsideTheDrive) {
  Harness harness;
  TempFolder outside;
  outside.Write("PRECIOUS", "NOT TO BE WRITTEN");
  std::filesystem::create_symlink(outside.path() / "PRECIOUS", harness.folder.path() / "TMPFLE");
  const std::string oldFile = OldKeyFile({"JONES", kRemoved, "ADAMS"});
  StartRewrite(harness, oldFile);

  RewriteKeyFile(harness.module.clientFiles, harness.module.notices);

  EXPECT_EQ(outside.Read("PRECIOUS"), "NOT TO BE WRITTEN");
  EXPECT_FALSE(std::filesystem::is_symlink(harness.folder.path() / "ACME.KEY"));
  EXPECT_EQ(harness.folder.Read("ACME.KEY"),
            KeyHeaderBytes(" 3", 3, "S ") + RecordOf(oldFile, kLength, 4) + RecordOf(oldFile, kLength, 2));
  EXPECT_FALSE(harness.folder.Exists("TMPFLE"));
}

}  // namespace
}  // namespace custaddr::test
