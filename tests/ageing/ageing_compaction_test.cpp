#include "ageing/ageing_compaction.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "ageing_fixture.h"
#include "files/encoding.h"
#include "support/faulty_disk.h"
#include "support/one_record_forms.h"
#include "text/dos_error.h"

namespace custaddr::test {
namespace {

const std::string kDates = Padded("BILL-ENDING DATES OF THE FOUR PERIODS", 96);
const std::string kSiblingFields = "FIELDS 4 TO 12 ARE WRITTEN BY THE BILLING PROGRAMS";

// An ageing file due for compaction (200 - 99 is above 100) holding an old
// record at every number from 3 to 130.
std::string OldAgeingFile(std::string_view currentPeriod) {
  std::string bytes = AgeingHeader(" 200", " 99", currentPeriod, kSiblingFields) + kDates;
  for (int recordNo = 3; recordNo <= 130; ++recordNo) bytes += OldRecord(recordNo);
  return bytes;
}

TEST(AgeingCompactionTest, CopiesTheRecordsStillReferredToInKeyFileOrder) {
  struct Case {
    std::vector<int> oldNumbers;  // ageingRecordNo of key records 2, 3, ...
    const char* oldPeriod;
    std::vector<int> newNumbers;
    std::map<int, int> copies;  // new record -> old record
    std::string header;
  };
  const Case kCases[] = {
      {{57, 0, 130}, " 2", {3, 0, 5}, {{3, 57}, {5, 130}}, AgeingHeader(" 5", " 3", " 2", kSiblingFields)},
      // Two clients that shared a record each get a copy of their own.
      {{57, 57}, " 4", {3, 4}, {{3, 57}, {4, 57}}, AgeingHeader(" 4", " 2", " 4", kSiblingFields)},
      // The period is copied as read; the re-opening then puts it right.
      {{40, 2}, " 7", {3, 2}, {{3, 40}}, AgeingHeader(" 4", " 2", " 1", kSiblingFields)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.oldPeriod);
    Harness harness;
    std::string key = KeyHeaderBytes(" 9", static_cast<int>(c.oldNumbers.size()) + 1, "S ");
    for (std::size_t i = 0; i < c.oldNumbers.size(); ++i) {
      key += KeyRecordBytes("CLIENT" + std::to_string(i), static_cast<int>(i) + 2, c.oldNumbers[i]);
    }
    harness.folder.Write("ACME.KEY", key);
    harness.folder.Write("ACME.AGE", OldAgeingFile(c.oldPeriod));
    OpenAcmeKeyFile(harness);

    OpenAgeingFile(harness.module.clientFiles, harness.module.notices);

    const std::string ageing = harness.folder.Read("ACME.AGE");
    const int lastUsed = static_cast<int>(c.oldNumbers.size()) + 2;
    // Nothing is written past the last copy.
    EXPECT_EQ(ageing.size(), 96U * static_cast<std::size_t>(c.copies.rbegin()->first));
    EXPECT_EQ(RecordOf(ageing, 96, 1), c.header);
    EXPECT_EQ(RecordOf(ageing, 96, 2), kDates);
    for (const auto& [newNo, oldNo] : c.copies) {
      EXPECT_EQ(RecordOf(ageing, 96, newNo), OldRecord(oldNo)) << "new record " << newNo;
    }
    const std::string keyAfter = harness.folder.Read("ACME.KEY");
    EXPECT_EQ(RecordOf(keyAfter, 57, 1), RecordOf(key, 57, 1));
    for (std::size_t i = 0; i < c.newNumbers.size(); ++i) {
      const int recordNo = static_cast<int>(i) + 2;
      EXPECT_EQ(RecordOf(keyAfter, 57, recordNo),
                KeyRecordBytes("CLIENT" + std::to_string(i), recordNo, c.newNumbers[i]));
    }
    EXPECT_FALSE(harness.folder.Exists("NEWAGEXX.AGE"));
    EXPECT_EQ(harness.Line(1), "");
    EXPECT_EQ(harness.Line(2), kZone + "--- NEW FILE WRITTEN ---");
    EXPECT_EQ(harness.Line(3), "");
    EXPECT_EQ(harness.module.clientFiles.ageing.lastUsedRecord, lastUsed);
    EXPECT_EQ(harness.module.clientFiles.ageing.inUseCount, lastUsed - 2);
  }
}

TEST(AgeingCompactionTest, LeftoversOfAnEarlierFailureDoNotBlockIt) {
  Harness harness;
  harness.folder.Write("ACME.KEY", KeyFileBytes({57, 130}));
  harness.folder.Write("ACME.AGE", OldAgeingFile(" 1"));
  const std::string backup = Padded("AN OLD AGEING FILE UNDER THE BACKUP NAME", 96 * 3);
  harness.folder.Write("ABBCCDD", backup);
  // Longer than the new copy: nothing of it may reach a client.
  harness.folder.Write("NEWAGEXX.AGE", Padded("HALF A COPY", 96 * 6));
  OpenAcmeKeyFile(harness);

  OpenAgeingFile(harness.module.clientFiles, harness.module.notices);

  const std::string ageing = harness.folder.Read("ACME.AGE");
  EXPECT_EQ(RecordOf(ageing, 96, 1), AgeingHeader(" 4", " 2", " 1", kSiblingFields));
  EXPECT_EQ(RecordOf(ageing, 96, 2), kDates);
  EXPECT_EQ(RecordOf(ageing, 96, 3), OldRecord(57));
  EXPECT_EQ(RecordOf(ageing, 96, 4), OldRecord(130));
  EXPECT_EQ(ageing.size(), 96U * 4);
  EXPECT_EQ(harness.folder.Read("ABBCCDD"), backup);
  EXPECT_FALSE(harness.folder.Exists("NEWAGEXX.AGE"));
}

TEST(AgeingCompactionTest, AFailureBeforeTheSwapLeavesBothFilesAsTheyWere) {
  Harness harness;
  const std::string key = KeyFileBytes({57, 130});
  harness.folder.Write("ACME.KEY", key);
  harness.folder.Write("ACME.AGE", OldAgeingFile(" 1"));
  // A folder in the way of the new file: it cannot be opened.
  std::filesystem::create_directory(harness.folder.path() / "NEWAGEXX.AGE");
  OpenAcmeKeyFile(harness);

  EXPECT_THROW(OpenAgeingFile(harness.module.clientFiles, harness.module.notices), DosError);

  EXPECT_EQ(harness.folder.Read("ACME.AGE"), OldAgeingFile(" 1"));
  EXPECT_EQ(harness.folder.Read("ACME.KEY"), key);
  EXPECT_EQ(harness.Line(1), "");
  EXPECT_EQ(harness.Line(2), "    --- YOUR AGEING FILE NEEDS TO BE COMPACTED ---");
  EXPECT_EQ(harness.Line(3), kZone + "PLEASE WAIT");
  EXPECT_EQ(harness.FindShownRow("NEEDS TO BE COMPACTED"), 2) << "the notice is drawn before the work begins";
}

TEST(AgeingCompactionTest, AKeyFileWithoutNamesEndsInARebuild) {
  Harness harness;
  harness.folder.Write("ACME.KEY", KeyFileBytes({}));
  harness.folder.Write("ACME.AGE", OldAgeingFile(" 3"));
  OpenAcmeKeyFile(harness);

  OpenAgeingFile(harness.module.clientFiles, harness.module.notices);

  const std::string ageing = harness.folder.Read("ACME.AGE");
  EXPECT_EQ(RecordOf(ageing, 96, 1), AgeingHeader(" 3", " 1", " 1"));
  EXPECT_EQ(RecordOf(ageing, 96, 2), ZeroRecord(96));
  EXPECT_EQ(harness.Line(2), kZone + "--- NEW FILE WRITTEN ---");
  EXPECT_EQ(harness.Line(3), kZone + "Please Wait -- Housekeeping");
  EXPECT_EQ(harness.Line(4), " -  -");
}

// Four clients due for compaction: two share old record 57, one has none.
const std::vector<int> kOldNumbers = {57, 0, 130, 57};

void WriteDueFiles(Harness& harness) {
  std::string key = KeyHeaderBytes(" 5", 5, "S ");
  for (std::size_t i = 0; i < kOldNumbers.size(); ++i) {
    key += KeyRecordBytes("CLIENT" + std::to_string(i), static_cast<int>(i) + 2, kOldNumbers[i]);
  }
  harness.folder.Write("ACME.KEY", key);
  harness.folder.Write("ACME.AGE", OldAgeingFile(" 2"));
}

// Opens the key file and the ageing file as the start-up does.
void OpenAcme(Harness& harness) {
  OpenAcmeKeyFile(harness);
  OpenAgeingFile(harness.module.clientFiles, harness.module.notices);
}

// Every client's own figures, as its key record leads to them now.
std::vector<std::string> FiguresOfEachClient(Harness& harness) {
  const std::string key = harness.folder.Read("ACME.KEY");
  const std::string ageing = harness.folder.Read("ACME.AGE");
  std::vector<std::string> figures;
  for (std::size_t i = 0; i < kOldNumbers.size(); ++i) {
    const std::string record = RecordOf(key, 57, static_cast<int>(i) + 2);
    const int ageingRecordNo = DecodeInt16(std::string_view(record).substr(54, 2));
    figures.push_back(ageingRecordNo < 3 ? "NONE" : RecordOf(ageing, 96, ageingRecordNo));
  }
  return figures;
}

std::vector<std::string> OwnFigures() {
  std::vector<std::string> figures;
  for (const int oldNo : kOldNumbers) figures.push_back(oldNo < 3 ? "NONE" : OldRecord(oldNo));
  return figures;
}

// A disk error or a kill at any call of the compaction (the writes, flushes
// and the rename included): the next opening gives every client its own
// figures and leaves exactly the files of a compaction that was not disturbed.
TEST(AgeingCompactionTest, ADiskErrorOrAKillAnywhereLeavesEveryClientItsOwnFiguresAtTheNextOpening) {
  Harness clean;
  WriteDueFiles(clean);
  OpenAcmeKeyFile(clean);
  const FaultyDisk::Counts before = clean.disk.AllCounts();
  OpenAgeingFile(clean.module.clientFiles, clean.module.notices);
  ASSERT_EQ(FiguresOfEachClient(clean), OwnFigures());
  const std::string cleanKey = clean.folder.Read("ACME.KEY");
  const std::string cleanAgeing = clean.folder.Read("ACME.AGE");
  const std::vector<DiskFault> faults = FaultsAtEveryCall(before, clean.disk.AllCounts());
  // In whole blocks: one read each of the old header, the key records, the
  // old records, and at the re-opening of the header and the key records; one
  // write each of the copy, the key records' new numbers and the new header.
  const auto made = [&](DiskCall call) {
    return clean.disk.Count(call) - before[static_cast<std::size_t>(call)];
  };
  EXPECT_EQ(made(DiskCall::kRead), 5);
  EXPECT_EQ(made(DiskCall::kWrite), 3);
  EXPECT_EQ(made(DiskCall::kRename), 1);

  for (const DiskFault& fault : faults) {
    SCOPED_TRACE(fault.Describe());
    Harness harness;
    WriteDueFiles(harness);
    OpenAcmeKeyFile(harness);
    fault.ArmOn(harness.disk);
    if (fault.stop) {
      EXPECT_THROW(OpenAgeingFile(harness.module.clientFiles, harness.module.notices), RunStopped);
    } else {
      EXPECT_THROW(OpenAgeingFile(harness.module.clientFiles, harness.module.notices), DosError);
    }

    harness.disk.ClearFaults();
    harness.files.CloseAll();
    OpenAcme(harness);

    EXPECT_EQ(FiguresOfEachClient(harness), OwnFigures());
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), cleanKey);
    EXPECT_EQ(harness.folder.Read("ACME.AGE"), cleanAgeing);
  }
}

// Key file of ACME whose key records 2, 3, ... hold these ageing record numbers.
std::string KeyFileOf(const std::vector<int>& ageingRecordNos) {
  const int top = static_cast<int>(ageingRecordNos.size()) + 1;
  std::string bytes = KeyHeaderBytes(" " + std::to_string(top), top, "S ");
  for (int recordNo = 2; recordNo <= top; ++recordNo) {
    bytes += KeyRecordBytes("CLIENT" + std::to_string(recordNo), recordNo, ageingRecordNos[recordNo - 2]);
  }
  return bytes;
}

// 999 clients whose records lie anywhere in an ageing file of 2,000: some
// share one, some have none, some already stand where the copy puts them.
std::vector<int> ScatteredClients() {
  std::mt19937 random(20240630);
  std::uniform_int_distribution<int> recordNo(3, 2000);
  std::vector<int> numbers;
  for (int keyRecordNo = 2; keyRecordNo <= 1000; ++keyRecordNo) {
    const int pick = static_cast<int>(random() % 20);
    if (pick == 0)
      numbers.push_back(0);
    else if (pick == 1)
      numbers.push_back(keyRecordNo + 1);
    else if (pick == 2 && !numbers.empty())
      numbers.push_back(numbers.back());
    else
      numbers.push_back(recordNo(random));
  }
  return numbers;
}

// The copy is read and written in whole blocks, the key records renumbered
// in one read and one write; the files, the record buffers, the counts and
// the screen end as the compaction one record at a time leaves them.
TEST(AgeingCompactionTest, WholeBlocksLeaveWhatOneRecordAtATimeLeaves) {
  std::string bigAgeing = AgeingHeader(" 2000", " 999", " 3", kSiblingFields) + kDates;
  for (int recordNo = 3; recordNo <= 2000; ++recordNo) bigAgeing += OldRecord(recordNo);
  const std::string shortKey = KeyFileOf({57, 0, 130, 99, 0}).substr(0, 57 * 5 + 55);
  struct Case {
    const char* what;
    std::string key;
    std::string ageing;
  };
  const Case kCases[] = {
      {"999 clients in 2,000 records", KeyFileOf(ScatteredClients()), bigAgeing},
      {"a record past the end of the old file", KeyFileOf({57, 5000, 0}), OldAgeingFile(" 2")},
      // The last record's ageingRecordNo has its low byte in the file.
      {"a key file ending before its topRecord", shortKey, OldAgeingFile(" 2")},
      {"the last clients without a record", KeyFileOf({40, 57, 0, 0}), OldAgeingFile(" 7")},
      {"records already in their places", KeyFileOf({3, 4, 90}), OldAgeingFile(" 1")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness blocks;
    Harness oneByOne;
    for (Harness* harness : {&blocks, &oneByOne}) {
      harness->folder.Write("ACME.KEY", c.key);
      harness->folder.Write("ACME.AGE", c.ageing);
      OpenAcmeKeyFile(*harness);
    }
    OpenAcmeAgeingFileAsItIs(oneByOne);
    oneByOne.files.ReadRecord(handle::kAgeing, 1);

    OpenAgeingFile(blocks.module.clientFiles, blocks.module.notices);
    CompactAgeingFileOneByOne(oneByOne.module);

    EXPECT_EQ(blocks.folder.Read("ACME.AGE"), oneByOne.folder.Read("ACME.AGE"));
    EXPECT_EQ(blocks.folder.Read("ACME.KEY"), oneByOne.folder.Read("ACME.KEY"));
    EXPECT_EQ(blocks.files.Buffer(handle::kKey), oneByOne.files.Buffer(handle::kKey));
    EXPECT_EQ(blocks.files.Buffer(handle::kAgeing), oneByOne.files.Buffer(handle::kAgeing));
    EXPECT_FALSE(blocks.files.IsOpen(handle::kTemporaryAgeing));
    EXPECT_EQ(blocks.module.clientFiles.ageing.lastUsedRecord,
              oneByOne.module.clientFiles.ageing.lastUsedRecord);
    EXPECT_EQ(blocks.module.clientFiles.ageing.inUseCount, oneByOne.module.clientFiles.ageing.inUseCount);
    EXPECT_EQ(blocks.module.clientFiles.ageing.currentPeriod,
              oneByOne.module.clientFiles.ageing.currentPeriod);
    EXPECT_EQ(blocks.Dump(), oneByOne.Dump());
    EXPECT_FALSE(blocks.folder.Exists("NEWAGEXX.AGE"));
  }
}

// NEWAGEXX.AGE is the usual name of the copy, and also the ageing file of a
// billing code NEWAGEXX, which the command line can hand over: neither the
// code's own file nor another code's is ever taken for the copy.
TEST(AgeingCompactionTest, TheAgeingFileOfBillingCodeNewagexxIsNeverTakenForTheCopy) {
  for (const bool compactingNewagexx : {true, false}) {
    SCOPED_TRACE(compactingNewagexx ? "NEWAGEXX compacted" : "ACME compacted beside NEWAGEXX");
    Harness harness;
    std::string key = KeyHeaderBytes(" 5", 5, "S ");
    for (std::size_t i = 0; i < kOldNumbers.size(); ++i) {
      key += KeyRecordBytes("CLIENT" + std::to_string(i), static_cast<int>(i) + 2, kOldNumbers[i]);
    }
    const std::string newagexxAgeing = compactingNewagexx ? OldAgeingFile(" 2") : OldAgeingFile(" 3");
    harness.folder.Write("NEWAGEXX.KEY", compactingNewagexx ? key : KeyFileBytes({57}));
    harness.folder.Write("NEWAGEXX.AGE", newagexxAgeing);
    harness.folder.Write("ACME.KEY", key);
    harness.folder.Write("ACME.AGE", OldAgeingFile(" 2"));
    harness.module.clientFiles.dataDrive = "B";
    harness.module.clientFiles.billingCodeName = compactingNewagexx ? "NEWAGEXX" : "ACME";
    OpenKeyFile(harness.module.clientFiles);
    ReadKeyHeader(harness.module.clientFiles);

    OpenAgeingFile(harness.module.clientFiles, harness.module.notices);

    const std::string compacted = compactingNewagexx ? "NEWAGEXX.AGE" : "ACME.AGE";
    const std::string ageing = harness.folder.Read(compacted);
    EXPECT_EQ(RecordOf(ageing, 96, 1), AgeingHeader(" 6", " 4", " 2", kSiblingFields));
    EXPECT_EQ(RecordOf(ageing, 96, 3), OldRecord(57));
    EXPECT_EQ(RecordOf(ageing, 96, 5), OldRecord(130));
    EXPECT_EQ(RecordOf(ageing, 96, 6), OldRecord(57));
    if (!compactingNewagexx) {
      EXPECT_EQ(harness.folder.Read("NEWAGEXX.AGE"), newagexxAgeing);
    }
    EXPECT_FALSE(harness.folder.Exists("NEWAGEXX"));
  }
}

// Leftovers of the copy's name, planted as links, lead no write outside the
// drive's folder, and the ageing file ends as a file of its own.
TEST(AgeingCompactionTest, ALeftoverLinkInPlaceOfTheCopyLeadsNowhere) {
  Harness harness;
  TempFolder outside;
  outside.Write("PRECIOUS", "NOT TO BE WRITTEN");
  WriteDueFiles(harness);
  std::filesystem::create_symlink(outside.path() / "PRECIOUS", harness.folder.path() / "NEWAGEXX.AGE");

  OpenAcme(harness);

  EXPECT_EQ(outside.Read("PRECIOUS"), "NOT TO BE WRITTEN");
  EXPECT_FALSE(std::filesystem::is_symlink(harness.folder.path() / "ACME.AGE"));
  EXPECT_EQ(FiguresOfEachClient(harness), OwnFigures());
  EXPECT_FALSE(harness.folder.Exists("NEWAGEXX.AGE"));
}

}  // namespace
}  // namespace custaddr::test
