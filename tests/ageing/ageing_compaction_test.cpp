#include "ageing/ageing_compaction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "ageing_fixture.h"
#include "console/dos_error.h"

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

    OpenAgeingFile(harness.module);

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
    EXPECT_EQ(harness.module.ageing.lastUsedRecord, lastUsed);
    EXPECT_EQ(harness.module.ageing.inUseCount, lastUsed - 2);
  }
}

TEST(AgeingCompactionTest, LeftoversOfAnEarlierFailureDoNotBlockIt) {
  Harness harness;
  harness.folder.Write("ACME.KEY", KeyFileBytes({57, 130}));
  harness.folder.Write("ACME.AGE", OldAgeingFile(" 1"));
  const std::string backup = Padded("AN OLD AGEING FILE UNDER THE BACKUP NAME", 96 * 3);
  harness.folder.Write("ABBCCDD", backup);
  // Longer than the new copy: its records past the copy must not reach a new client.
  harness.folder.Write("NEWAGEXX.AGE", Padded("HALF A COPY", 96 * 6));
  OpenAcmeKeyFile(harness);

  OpenAgeingFile(harness.module);

  const std::string ageing = harness.folder.Read("ACME.AGE");
  EXPECT_EQ(RecordOf(ageing, 96, 1), AgeingHeader(" 4", " 2", " 1", kSiblingFields));
  EXPECT_EQ(RecordOf(ageing, 96, 2), kDates);
  EXPECT_EQ(RecordOf(ageing, 96, 3), OldRecord(57));
  EXPECT_EQ(RecordOf(ageing, 96, 4), OldRecord(130));
  EXPECT_EQ(RecordOf(ageing, 96, 5), ZeroRecord(96));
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

  EXPECT_THROW(OpenAgeingFile(harness.module), DosError);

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

  OpenAgeingFile(harness.module);

  const std::string ageing = harness.folder.Read("ACME.AGE");
  EXPECT_EQ(RecordOf(ageing, 96, 1), AgeingHeader(" 3", " 1", " 1"));
  EXPECT_EQ(RecordOf(ageing, 96, 2), ZeroRecord(96));
  EXPECT_EQ(harness.Line(2), kZone + "--- NEW FILE WRITTEN ---");
  EXPECT_EQ(harness.Line(3), kZone + "Please Wait -- Housekeeping");
  EXPECT_EQ(harness.Line(4), " -  -");
}

}  // namespace
}  // namespace custaddr::test
