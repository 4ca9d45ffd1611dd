#include "records/summary_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

void OpenAcmeSummaryFile(Harness& harness) {
  harness.module.clientFiles.dataDrive = "B";
  harness.module.clientFiles.billingCodeName = "ACME";
  OpenSummaryFile(harness.module.clientFiles);
}

TEST(SummaryFileTest, CreatesAnEmptyFileWhenMissing) {
  Harness harness;
  OpenAcmeSummaryFile(harness);

  EXPECT_EQ(harness.folder.Read("ACME.SUM"), "");
}

TEST(SummaryFileTest, FieldsLieWhereTheSiblingProgramsWriteThem) {
  Harness harness;
  // Bytes that show their own offset, so a misplaced field shows up at once.
  std::string record;
  for (int offset = 0; offset < 114; ++offset) record += static_cast<char>('!' + offset % 90);
  harness.folder.Write("ACME.SUM", ZeroRecord(114) + record);
  OpenAcmeSummaryFile(harness);

  harness.files.ReadRecord(handle::kSummary, 2);
  EXPECT_EQ(harness.files.Field(handle::kSummary, 1), record.substr(0, 12));
  EXPECT_EQ(harness.files.Field(handle::kSummary, summary_field::kField2), record.substr(12, 8));
  EXPECT_EQ(harness.files.Field(handle::kSummary, 13), record.substr(100, 8));
  EXPECT_EQ(harness.files.Field(handle::kSummary, 14), record.substr(108, 4));
  EXPECT_EQ(harness.files.Field(handle::kSummary, summary_field::kVoidMark), record.substr(112, 2));

  harness.files.SetField(handle::kSummary, summary_field::kVoidMark, Int16(32000));
  harness.files.WriteRecord(handle::kSummary, 2);
  EXPECT_EQ(harness.folder.Read("ACME.SUM"),
            ZeroRecord(114) + record.substr(0, 112) + std::string("\x00\x7D", 2));
}

}  // namespace
}  // namespace custaddr::test
