#include "ageing/ageing_file.h"

#include <gtest/gtest.h>

#include "ageing_fixture.h"

namespace custaddr::test {
namespace {

const std::string kDates = Padded("30", 8) + Padded("31", 8) + Padded("30", 8) + Padded("31", 8) +
                           Padded("6", 8) + Padded("7", 8) + Padded("8", 8) + Padded("9", 8) +
                           Padded("94", 8) + Padded("94", 8) + Padded("94", 8) + Padded("94", 8);
const std::string kSiblingFields = "FIELDS 4 TO 12 ARE WRITTEN BY THE BILLING PROGRAMS";

std::string Number(int value) { return " " + std::to_string(value); }

TEST(AgeingFileTest, OpeningCompactsRebuildsOrRepairsTheHeader) {
  enum class Housekeeping { kNone, kCompacted, kRebuilt };
  struct Case {
    const char* lastUsedRecord;
    const char* inUseCount;
    const char* currentPeriod;
    Housekeeping housekeeping;
    int lastUsed;  // the header as it is left
    int inUse;
    int period;
  };
  // Three clients in key records 2..4 with ageing records 3..5, so a compaction
  // or a rebuild gives 5, 3.
  const Case kCases[] = {
      {" 150", " 50", " 1", Housekeeping::kNone, 150, 50, 1},
      {" 150", " 49", " 1", Housekeeping::kCompacted, 5, 3, 1},
      {" 200", " 99", " 3", Housekeeping::kCompacted, 5, 3, 3},
      {" 200", " 100", " 3", Housekeeping::kNone, 200, 100, 3},
      {" 10", " 8", " 0", Housekeeping::kNone, 10, 8, 1},
      {" 10", " 8", " 5", Housekeeping::kNone, 10, 8, 1},
      {" 10", " 8", " 4", Housekeeping::kNone, 10, 8, 4},
      {"", "", "", Housekeeping::kRebuilt, 5, 3, 1},
      {" 2", " 0", " 4", Housekeeping::kRebuilt, 5, 3, 1},
      // Damaged counts: a lastUsedRecord below 3 is rebuilt; a count no
      // record number can reach is counted afresh by the compaction.
      {"-9E9", " 50", " 2", Housekeeping::kRebuilt, 5, 3, 1},
      {"-1E999", " 1", " 2", Housekeeping::kRebuilt, 5, 3, 1},
      {" 150", "-9E9", " 2", Housekeeping::kCompacted, 5, 3, 2},
      {" 150", "9E9", " 2", Housekeeping::kCompacted, 5, 3, 2},
      {"9E9", " 50", " 2", Housekeeping::kCompacted, 5, 3, 2},
      {"1E999", "1E999", " 2", Housekeeping::kCompacted, 5, 3, 2},
      {" 10", " 8", "-1E999", Housekeeping::kNone, 10, 8, 1},
      {" 10", " 8", "9E9", Housekeeping::kNone, 10, 8, 1},
  };
  const auto writeFiles = [](Harness& harness, const Case& c) {
    harness.folder.Write("ACME.KEY", KeyFileBytes({3, 4, 5}));
    harness.folder.Write(
        "ACME.AGE", AgeingHeader(c.lastUsedRecord, c.inUseCount, c.currentPeriod, kSiblingFields) + kDates +
                        OldRecord(3) + OldRecord(4) + OldRecord(5));
    OpenAcmeKeyFile(harness);
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.lastUsedRecord) + "/" + c.inUseCount + "/" + c.currentPeriod);
    Harness harness;
    writeFiles(harness, c);
    // As a tool opens it: the same work, and nothing drawn.
    Harness tool;
    writeFiles(tool, c);
    SilentNotices silent;

    OpenAgeingFile(harness.module.clientFiles, harness.module.notices);
    OpenAgeingFile(tool.module.clientFiles, silent);

    const bool rebuilt = c.housekeeping == Housekeeping::kRebuilt;
    const std::string ageing = harness.folder.Read("ACME.AGE");
    EXPECT_EQ(RecordOf(ageing, 96, 1), AgeingHeader(Number(c.lastUsed), Number(c.inUse), Number(c.period),
                                                    rebuilt ? std::string(72, '\0') : kSiblingFields));
    EXPECT_EQ(RecordOf(ageing, 96, 2), rebuilt ? ZeroRecord(96) : kDates);
    EXPECT_EQ(RecordOf(ageing, 96, 4), rebuilt ? ZeroRecord(96) : OldRecord(4));
    EXPECT_EQ(harness.module.clientFiles.ageing.lastUsedRecord, c.lastUsed);
    EXPECT_EQ(harness.module.clientFiles.ageing.inUseCount, c.inUse);
    EXPECT_EQ(harness.module.clientFiles.ageing.currentPeriod, c.period);
    EXPECT_EQ(harness.FindRow("--- NEW FILE WRITTEN ---") != 0, c.housekeeping == Housekeeping::kCompacted);
    EXPECT_EQ(harness.FindRow("Please Wait -- Housekeeping") != 0, rebuilt);
    EXPECT_TRUE(harness.files.IsOpen(handle::kAgeing));
    EXPECT_EQ(tool.folder.Read("ACME.AGE"), ageing);
    EXPECT_EQ(tool.folder.Read("ACME.KEY"), harness.folder.Read("ACME.KEY"));
    EXPECT_EQ(tool.screen(), Screen());
    EXPECT_EQ(tool.display().shows, 0);
  }
}

TEST(AgeingFileTest, AllocationHandsOutTheRecordAfterLastUsedRecord) {
  struct Case {
    const char* lastUsedRecord;
    int inUseCount;  // in memory; the header's own count is not read
    int handedOut;
    std::string header;  // record 1 afterwards
    bool nextZeroed;     // record handedOut + 1 cleared for the next client
  };
  const Case kCases[] = {
      // A newly set-up file: the first client gets record 4.
      {" 3", 1, 4, AgeingHeader(" 4", " 2", " 1"), true},
      {" 150", 40, 151, AgeingHeader(" 151", " 41", " 1"), true},
      // A header that is not set up is left alone: the client gets no record.
      {" 1", 0, 2, AgeingHeader(" 1", " 77", " 1"), false},
      {"", 0, 1, AgeingHeader("", " 77", " 1"), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lastUsedRecord);
    Harness harness;
    const std::string key = KeyFileBytes({0});
    harness.folder.Write("ACME.KEY", key);
    // Records 3..; the one after lastUsedRecord + 1 still holds an old client's figures.
    std::string ageing = AgeingHeader(c.lastUsedRecord, " 77", " 1") + kDates;
    for (int recordNo = 3; recordNo <= 160; ++recordNo) ageing += OldRecord(recordNo);
    harness.folder.Write("ACME.AGE", ageing);
    OpenAcmeKeyFile(harness);
    OpenAcmeAgeingFileAsItIs(harness);
    harness.module.clientFiles.ageing.inUseCount = c.inUseCount;
    harness.files.ReadRecord(handle::kKey, 2);

    EXPECT_EQ(AllocateAgeingRecord(harness.module.clientFiles), c.handedOut);

    EXPECT_EQ(harness.files.Field(handle::kKey, key_field::kAgeingRecordNo), Int16(c.handedOut));
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), key) << "the adding dialogue writes the key record";
    const std::string after = harness.folder.Read("ACME.AGE");
    EXPECT_EQ(RecordOf(after, 96, 1), c.header);
    EXPECT_EQ(RecordOf(after, 96, c.handedOut), RecordOf(ageing, 96, c.handedOut));
    const int next = c.handedOut + 1;
    EXPECT_EQ(RecordOf(after, 96, next), c.nextZeroed ? ZeroRecord(96) : RecordOf(ageing, 96, next));
    EXPECT_EQ(harness.module.clientFiles.ageing.inUseCount, c.inUseCount + 1);
  }
}

TEST(AgeingFileTest, AllocationExtendsTheFileWithTheZeroedRecord) {
  Harness harness;
  harness.folder.Write("ACME.KEY", KeyFileBytes({}));
  harness.folder.Write("ACME.AGE", AgeingHeader(" 3", " 1", " 1") + ZeroRecord(96));
  OpenAcmeKeyFile(harness);
  OpenAcmeAgeingFileAsItIs(harness);
  harness.module.clientFiles.ageing.inUseCount = 1;

  ASSERT_EQ(AllocateAgeingRecord(harness.module.clientFiles), 4);

  EXPECT_EQ(harness.folder.Read("ACME.AGE"), AgeingHeader(" 4", " 2", " 1") + ZeroRecord(96 * 4));
}

TEST(AgeingFileTest, ReleaseLowersInUseCountOnly) {
  struct Case {
    const char* lastUsedRecord;
    const char* inUseCount;
    std::string header;
  };
  const Case kCases[] = {
      {" 120", " 30", AgeingHeader(" 120", " 29", " 2", kSiblingFields)},
      {" 3", " 1", AgeingHeader(" 3", " 0", " 2", kSiblingFields)},
      // Not set up: nothing is written.
      {" 2", " 30", AgeingHeader(" 2", " 30", " 2", kSiblingFields)},
      {"", "", AgeingHeader("", "", " 2", kSiblingFields)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lastUsedRecord);
    Harness harness;
    const std::string clients = kDates + OldRecord(3) + OldRecord(4);
    harness.folder.Write("ACME.AGE",
                         AgeingHeader(c.lastUsedRecord, c.inUseCount, " 2", kSiblingFields) + clients);
    harness.module.clientFiles.dataDrive = "B";
    harness.module.clientFiles.billingCodeName = "ACME";
    OpenAcmeAgeingFileAsItIs(harness);

    ReleaseAgeingRecord(harness.module.clientFiles);

    EXPECT_EQ(harness.folder.Read("ACME.AGE"), c.header + clients);
  }
}

TEST(AgeingFileTest, SqueezeBlanksKeepsTheFirstEightCharactersThatAreNotBlanks) {
  struct Case {
    const char* typed;
    const char* squeezed;
  };
  const Case kCases[] = {
      {" 1 234.50", "1234.50"}, {"1234567.89", "1234567."},        {"", ""}, {"    ", ""},
      {"- 12 .5 ", "-12.5"},    {"1 2 3 4 5 6 7 8 9", "12345678"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(SqueezeBlanks(c.typed), c.squeezed);
  }
}

}  // namespace
}  // namespace custaddr::test
