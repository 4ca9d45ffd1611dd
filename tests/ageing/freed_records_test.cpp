#include "ageing/freed_records.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ageing_fixture.h"
#include "records/summary_file.h"

namespace custaddr::test {
namespace {

// A removed client's key record as the removal leaves it in the key buffer,
// with its summary record numbers of periods 1..4.
std::string RemovedKeyRecord(int s1, int s2, int s3, int s4) {
  return Padded("||||||||.|||", 12) + Int16(2) + Int16(s1) + Int16(s2) + Int16(s3) + Int16(s4) +
         Padded("RE LINE", 32) + Int16(0) + "1";
}

TEST(FreedRecordsTest, ReleaseSummaryRecordVoidsTheCurrentPeriodsRecordOnly) {
  struct Case {
    int currentPeriod;
    std::string keyRecord;
    int voided;  // 0: the summary file is not written
  };
  const Case kCases[] = {
      {1, RemovedKeyRecord(11, 40, 17, 25), 11},
      {2, RemovedKeyRecord(11, 40, 17, 25), 40},
      {3, RemovedKeyRecord(11, 40, 17, 25), 17},
      {4, RemovedKeyRecord(11, 40, 17, 25), 25},
      // A period out of range reads the first number.
      {0, RemovedKeyRecord(11, 40, 17, 25), 11},
      {5, RemovedKeyRecord(11, 40, 17, 25), 11},
      {2, RemovedKeyRecord(11, 1, 17, 25), 0},
      {3, RemovedKeyRecord(11, 40, 0, 25), 0},
      {4, RemovedKeyRecord(11, 40, 17, -3), 0},
      // Beyond the end of the file: the record is added, zero bytes and the mark.
      {1, RemovedKeyRecord(60, 40, 17, 25), 60},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.currentPeriod) + " " + std::to_string(c.voided));
    Harness harness;
    // The key record on the disk is the one before the removal: the release
    // reads the buffer, not the file.
    harness.folder.Write("ACME.KEY", KeyFileBytes({0}));
    std::string summary;
    for (int recordNo = 1; recordNo <= 50; ++recordNo)
      summary += Padded("SUMMARY " + std::to_string(recordNo), 114);
    harness.folder.Write("ACME.SUM", summary);
    OpenAcmeKeyFile(harness);
    OpenSummaryFile(harness.module.clientFiles);
    harness.module.clientFiles.ageing.currentPeriod = c.currentPeriod;
    harness.files.SetBuffer(handle::kKey, c.keyRecord);

    ReleaseSummaryRecord(harness.module.clientFiles);

    std::string expected = summary;
    if (c.voided != 0) {
      const std::size_t end = 114U * static_cast<std::size_t>(c.voided);
      expected.resize(std::max(expected.size(), end), '\0');
      expected.replace(end - 2, 2, std::string("\x00\x7d", 2));  // 32000, low byte first
    }
    EXPECT_EQ(harness.folder.Read("ACME.SUM"), expected);
    EXPECT_EQ(harness.files.Buffer(handle::kKey), c.keyRecord);
  }
}

}  // namespace
}  // namespace custaddr::test
