#include "ageing/ageing_rebuild.h"

#include <gtest/gtest.h>

#include "ageing_fixture.h"
#include "records/address_file.h"
#include "records/summary_file.h"
#include "support/faulty_disk.h"
#include "text/dos_error.h"

namespace custaddr::test {
namespace {

const std::string kSiblingFields = "FIELDS 4 TO 12 ARE WRITTEN BY THE BILLING PROGRAMS";

TEST(AgeingRebuildTest, AMissingHeaderGivesEveryKeyRecordAFreshRecord) {
  struct Case {
    const char* name;
    std::string key;
    int zeroedUpTo;  // records 1.. are cleared
    std::string header;
    const char* marks;
  };
  const Case kCases[] = {
      {"header only", KeyFileBytes({}), 2, AgeingHeader(" 3", " 1", " 1"), " -  -"},
      // A removed name still in the key file gets its own record too.
      {"three clients",
       KeyHeaderBytes(" 3", 4, "U ") + KeyRecordBytes("SMITH", 2, 9) + KeyRecordBytes("||||||||.|||", 0, 0) +
           KeyRecordBytes("JONES", 3, 130),
       5, AgeingHeader(" 5", " 3", " 1"), " -  -  -  -  -  -  -  -"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Harness harness;
    harness.folder.Write("ACME.KEY", c.key);
    std::string old = AgeingHeader("", "", " 3", kSiblingFields);
    for (int recordNo = 2; recordNo <= 8; ++recordNo) old += OldRecord(recordNo);
    harness.folder.Write("ACME.AGE", old);
    OpenAcmeKeyFile(harness);

    OpenAgeingFile(harness.module.clientFiles, harness.module.notices);

    const std::string ageing = harness.folder.Read("ACME.AGE");
    EXPECT_EQ(RecordOf(ageing, 96, 1), c.header);
    for (int recordNo = 2; recordNo <= c.zeroedUpTo; ++recordNo) {
      EXPECT_EQ(RecordOf(ageing, 96, recordNo), ZeroRecord(96)) << "record " << recordNo;
    }
    // The record the next client gets starts from zero too; the others stay as they were.
    const int nextClient = harness.module.clientFiles.ageing.lastUsedRecord + 1;
    EXPECT_EQ(RecordOf(ageing, 96, nextClient), ZeroRecord(96));
    for (int recordNo = c.zeroedUpTo + 1; recordNo <= 8; ++recordNo) {
      if (recordNo == nextClient) continue;
      EXPECT_EQ(RecordOf(ageing, 96, recordNo), OldRecord(recordNo)) << "record " << recordNo;
    }
    const std::string key = harness.folder.Read("ACME.KEY");
    EXPECT_EQ(RecordOf(key, 57, 1), RecordOf(c.key, 57, 1));
    for (int recordNo = 2; recordNo <= harness.module.clientFiles.key.topRecord; ++recordNo) {
      std::string expected = RecordOf(c.key, 57, recordNo);
      expected.replace(54, 2, Int16(recordNo + 1));
      EXPECT_EQ(RecordOf(key, 57, recordNo), expected) << "key record " << recordNo;
    }
    EXPECT_EQ(harness.Line(1), kZone + "Please Wait -- Housekeeping");
    EXPECT_EQ(harness.FindShownRow("Please Wait -- Housekeeping"), 1) << "drawn while the rebuild runs";
    EXPECT_EQ(harness.Line(2), c.marks);
    EXPECT_EQ(harness.screen().CursorRow(), 3);
  }
}

// A disk error or a kill at any call of the rebuild: the header reads below 3
// until everything else is done, so the next opening rebuilds again and ends
// as a rebuild that was never disturbed.
TEST(AgeingRebuildTest, ADiskErrorOrAKillAnywhereEndsInTheSameRebuildAtTheNextOpening) {
  const std::string key =
      KeyHeaderBytes(" 3", 3, "S ") + KeyRecordBytes("SMITH", 2, 9) + KeyRecordBytes("JONES", 3, 130);
  const auto prepare = [&](Harness& harness) {
    harness.folder.Write("ACME.KEY", key);
    harness.folder.Write("ACME.AGE", AgeingHeader("", "", " 3") + OldRecord(2) + OldRecord(3));
    OpenAcmeKeyFile(harness);
  };
  Harness clean;
  prepare(clean);
  const FaultyDisk::Counts before = clean.disk.AllCounts();
  OpenAgeingFile(clean.module.clientFiles, clean.module.notices);
  const std::vector<DiskFault> faults = FaultsAtEveryCall(before, clean.disk.AllCounts());
  ASSERT_GE(faults.size(), 20U);

  for (const DiskFault& fault : faults) {
    SCOPED_TRACE(fault.Describe());
    Harness harness;
    prepare(harness);
    fault.ArmOn(harness.disk);
    try {
      OpenAgeingFile(harness.module.clientFiles, harness.module.notices);
      ADD_FAILURE() << "the fault did not stop the rebuild";
    } catch (const DosError&) {
      EXPECT_FALSE(fault.stop);
    } catch (const RunStopped&) {
      EXPECT_TRUE(fault.stop);
    }

    harness.disk.ClearFaults();
    harness.files.CloseAll();
    OpenAcmeKeyFile(harness);
    OpenAgeingFile(harness.module.clientFiles, harness.module.notices);
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), clean.folder.Read("ACME.KEY"));
    EXPECT_EQ(harness.folder.Read("ACME.AGE"), clean.folder.Read("ACME.AGE"));
  }
}

TEST(AgeingRebuildTest, ResetAgeingHeaderStartsTheCountsAgainOnDiskAndInMemory) {
  Harness harness;
  const std::string clients = OldRecord(2) + OldRecord(3) + OldRecord(4);
  harness.folder.Write("ACME.AGE", AgeingHeader(" 9", " 7", " 2", kSiblingFields) + clients);
  harness.module.clientFiles.dataDrive = "B";
  harness.module.clientFiles.billingCodeName = "ACME";
  OpenAcmeAgeingFileAsItIs(harness);
  harness.module.clientFiles.ageing = AgeingState{9, 7, 2};

  ResetAgeingHeader(harness.module.clientFiles);

  // Record 4, which the first client is given next, no longer holds the old client's figures.
  EXPECT_EQ(harness.folder.Read("ACME.AGE"),
            AgeingHeader(" 3", " 1", " 2", kSiblingFields) + OldRecord(2) + OldRecord(3) + ZeroRecord(96));
  EXPECT_EQ(harness.module.clientFiles.ageing.lastUsedRecord, 3);
  EXPECT_EQ(harness.module.clientFiles.ageing.inUseCount, 1);
}

TEST(AgeingRebuildTest, ANewBillingCodeNameGetsItsFirstHeaders) {
  Harness harness;
  // A new key file beside an ageing file that does not exist yet and an
  // address file that still holds the addresses of an earlier set-up.
  harness.folder.Write("ACME.KEY", KeyHeaderBytes("1", 1, "S "));
  const std::string summaryHeader = Padded("SUMMARY HEADER BYTES OF THE BILLING PROGRAMS", 114);
  const std::string summaryRecord = Padded("A BILL SUMMARY", 114);
  harness.folder.Write("ACME.SUM", summaryHeader + summaryRecord);
  const std::string addresses = AddressRecordBytes("SMITH LTD") + AddressRecordBytes("JONES LTD");
  harness.folder.Write("ACME.ADD", AddressHeaderBytes(" 3", " 2") + addresses);
  OpenAcmeKeyFile(harness);
  OpenAddressFile(harness.module.clientFiles);

  OpenAgeingFile(harness.module.clientFiles, harness.module.notices);
  ResetAgeingHeader(harness.module.clientFiles);
  OpenSummaryFile(harness.module.clientFiles);
  InitialiseNewHeaders(harness.module.clientFiles);

  EXPECT_EQ(harness.folder.Read("ACME.AGE"), AgeingHeader(" 3", " 1", " 1") + ZeroRecord(96));
  std::string expectedSummaryHeader = summaryHeader;
  expectedSummaryHeader.replace(12, 8, " 1      ");
  EXPECT_EQ(harness.folder.Read("ACME.SUM"), expectedSummaryHeader + summaryRecord);
  EXPECT_EQ(harness.folder.Read("ACME.ADD"), AddressHeaderBytes(" 1", " 0") + addresses);
}

}  // namespace
}  // namespace custaddr::test
