#include "ageing/new_clients.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ageing/ageing_file.h"
#include "files/encoding.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/long_operation_notices.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

// A write (its place) or a flush of one file, as the journal has it.
struct Step {
  DiskCall call;
  std::string file;
  off_t offset = 0;
  bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Step& step) {
  return out << DiskCallName(step.call) << " " << step.file << " " << step.offset;
}

std::vector<Step> WritesAndFlushes(const FaultyDisk& disk, std::size_t from) {
  std::vector<Step> steps;
  for (std::size_t i = from; i < disk.Journal().size(); ++i) {
    const FaultyDisk::Entry& entry = disk.Journal()[i];
    if (entry.call == DiskCall::kWrite)
      steps.push_back({entry.call, entry.path.filename().string(), entry.offset});
    if (entry.call == DiskCall::kFlush && entry.file != 0)
      steps.push_back({entry.call, entry.path.filename().string(), 0});
  }
  return steps;
}

NewClient ClientWithAddress(std::string_view name, int addressRecordNo) {
  NewClient client;
  client.billingName = Padded(name, 12);
  client.addressRecordNo = addressRecordNo;
  client.addressLines = {std::string(name) + " LTD", "", "", "", ""};
  client.rateVersion = "0";
  client.figures = StoredOpeningFigures(12.345, 2, 3);
  return client;
}

// SMITH and JONES stored, address record 4 removed. ADAMS gets record 4
// again, BAKER record 5; the figures, the key records and the header follow
// in the batch's order, each group lasting before the next that leads to it.
TEST(NewClientsTest, ABatchWritesAndFlushesInItsOrder) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"SMITH", "JONES"});
  harness.folder.Write("ACME.ADD", AddressHeaderBytes(" 4", " 2") + AddressRecordBytes("SMITH LTD") +
                                       AddressRecordBytes("JONES LTD") + AddressRecordBytes("||||||||.|||"));
  ClientFiles& clientFiles = harness.module.clientFiles;
  clientFiles.dataDrive = "B";
  clientFiles.billingCodeName = "ACME";
  SilentNotices notices;
  OpenAddressFile(clientFiles);
  OpenKeyFile(clientFiles);
  ReadKeyHeader(clientFiles);
  OpenAgeingFile(clientFiles, notices);
  LoadNameIndex(clientFiles);
  const std::size_t before = harness.disk.Journal().size();

  NewClientBatch batch(clientFiles);
  const int adams = ReserveAddressRecord(clientFiles);
  batch.Add(ClientWithAddress("ADAMS", adams));
  const int baker = ReserveAddressRecord(clientFiles);
  batch.Add(ClientWithAddress("BAKER", baker));
  EXPECT_FALSE(batch.Counted());
  batch.Finish();
  ASSERT_EQ(adams, 4);
  ASSERT_EQ(baker, 5);
  EXPECT_TRUE(batch.Counted());

  const std::vector<Step> expected = {
      {DiskCall::kWrite, "ACME.ADD", 0},
      {DiskCall::kFlush, "ACME.ADD"},
      {DiskCall::kWrite, "ACME.ADD", 3 * 128},
      {DiskCall::kWrite, "ACME.ADD", 0},
      {DiskCall::kWrite, "ACME.ADD", 4 * 128},
      // One ageing header write counts both, then the record after BAKER's.
      {DiskCall::kWrite, "ACME.AGE", 0},
      {DiskCall::kWrite, "ACME.AGE", 6 * 96},
      {DiskCall::kFlush, "ACME.AGE"},
      {DiskCall::kWrite, "ACME.AGE", 4 * 96},
      {DiskCall::kWrite, "ACME.AGE", 5 * 96},
      {DiskCall::kWrite, "ACME.KEY", 3 * 57},
      {DiskCall::kWrite, "ACME.KEY", 4 * 57},
      {DiskCall::kFlush, "ACME.ADD"},
      {DiskCall::kFlush, "ACME.KEY"},
      {DiskCall::kFlush, "ACME.AGE"},
      {DiskCall::kWrite, "ACME.KEY", 0},
      {DiskCall::kFlush, "ACME.KEY"},
  };
  EXPECT_EQ(WritesAndFlushes(harness.disk, before), expected);

  const std::string key = harness.folder.Read("ACME.KEY");
  EXPECT_EQ(key.substr(0, 16), Padded(" 5", 12) + Int16(5) + "U ");
  EXPECT_EQ(key.substr(3 * 57, 57).substr(0, 14), Padded("ADAMS", 12) + Int16(4));
  const std::string ageing = harness.folder.Read("ACME.AGE");
  // The start balance rounded to cents, the credits held negative.
  EXPECT_EQ(ageing.substr(4 * 96, 8), EncodeDouble(12.34));
  EXPECT_EQ(ageing.substr(4 * 96 + 32, 8), EncodeDouble(2));
  EXPECT_EQ(ageing.substr(4 * 96 + 64, 8), EncodeDouble(-3));
  EXPECT_EQ(clientFiles.nameIndex.indexSize, 4);
  EXPECT_EQ(clientFiles.nameIndex[4], (NameIndexEntry{Padded("BAKER", 12), 5}));
}

}  // namespace
}  // namespace custaddr::test
