#include "records/address_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

constexpr std::size_t kLength = 128;
const std::string kMarkerName = Padded("||||||||.|||", 28);

// A header whose unused fields hold what a sibling program left there: the
// module must write them back untouched whenever it only moves the counters.
std::string SiblingHeader(std::string_view topRecord, std::string_view addressCount) {
  return Padded(topRecord, 28) + Padded(addressCount, 25) + Padded("SIBLING 3", 25) +
         Padded("SIBLING 4", 25) + Padded("SIBLING 5", 25);
}

std::string Record(const std::string& bytes, int recordNo) {
  return bytes.substr(kLength * static_cast<std::size_t>(recordNo - 1), kLength);
}

// An address file of records 2..top, the ones in `removed` carrying the marker.
std::string AddressFile(const std::string& header, int topRecord, const std::set<int>& removed) {
  std::string bytes = header;
  for (int recordNo = 2; recordNo <= topRecord; ++recordNo) {
    const std::string name =
        removed.contains(recordNo) ? "||||||||.|||" : "CLIENT " + std::to_string(recordNo);
    bytes += AddressRecordBytes(name);
  }
  return bytes;
}

// What the adding dialogue does with the number handed out: fills all five
// fields and writes the record.
void WriteNewAddress(Harness& harness, int recordNo, std::string& expectedFile) {
  const std::string bytes = AddressRecordBytes("NEW " + std::to_string(recordNo));
  harness.files.SetBuffer(handle::kAddress, bytes);
  harness.files.WriteRecord(handle::kAddress, recordNo);
  const std::size_t end = kLength * static_cast<std::size_t>(recordNo);
  // Records skipped by the alignment are never written: a hole of zero bytes.
  if (expectedFile.size() < end) expectedFile.resize(end, '\0');
  expectedFile.replace(end - kLength, kLength, bytes);
}

void OpenAcmeAddressFile(Harness& harness) {
  harness.module.clientFiles.dataDrive = "B";
  harness.module.clientFiles.billingCodeName = "ACME";
  OpenAddressFile(harness.module.clientFiles);
}

TEST(AddressFileTest, NewHeaderThenFirstAllocation) {
  Harness harness;
  OpenAcmeAddressFile(harness);

  CreateAddressHeader(harness.module.clientFiles);
  EXPECT_EQ(harness.folder.Read("ACME.ADD"),
            Padded(" 1", 28) + Padded(" 0", 25) + Padded(" 0", 25) + Padded(" 0", 25) + Padded(" 0", 25));

  EXPECT_EQ(AllocateAddressRecord(harness.module.clientFiles, 1), 2);
  EXPECT_EQ(harness.folder.Read("ACME.ADD"), AddressHeaderBytes(" 2", " 1"));
}

TEST(AddressFileTest, AllocationReusesTheLowestRemovedRecordOrAppends) {
  struct Case {
    const char* what;
    std::string_view topRecord;
    std::string_view addressCount;
    int fileTop;
    std::set<int> removed;
    std::vector<int> keyTopRecords;  // the key file's topRecord at each allocation
    std::vector<int> expected;
    std::string_view finalTop;
    std::string_view finalCount;
  };
  const Case kCases[] = {
      {"removed records first, then the end", " 9", " 6", 9, {4, 7}, {7, 8, 9}, {4, 7, 10}, " 10", " 9"},
      {"key file overtakes the address file", " 9", " 7", 9, {4}, {9, 10}, {4, 11}, " 11", " 10"},
      {"counts say nothing is removed", " 5", " 4", 5, {3}, {5}, {6}, " 6", " 5"},
      {"counts promise a removed record that is not there", " 4", " 1", 4, {}, {4}, {5}, " 5", " 2"},
      {"a key file ahead skips the search", " 9", " 6", 9, {4, 7}, {12}, {13}, " 13", " 12"},
      {"a removed top record goes before the file grows", " 5", " 3", 5, {5}, {5, 5}, {5, 6}, " 6", " 5"},
      {"a full file hands out its removed records",
       " 10000",
       " 9997",
       10000,
       {9000, 10000},
       {999, 999},
       {9000, 10000},
       " 10000",
       " 9999"},
  };
  // One at a time, each record written before the next is asked for; or in
  // one pass, the header counting them all and the records written once all
  // are handed out (the import).
  for (const bool onePass : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (onePass ? ", in one pass" : ""));
      Harness harness;
      const std::string before =
          AddressFile(SiblingHeader(c.topRecord, c.addressCount), c.fileTop, c.removed);
      harness.folder.Write("ACME.ADD", before);
      OpenAcmeAddressFile(harness);

      std::string expectedFile = before;
      std::vector<int> allocated;
      AddressRecordAllocator allocator(harness.module.clientFiles);
      for (const int keyTop : c.keyTopRecords) {
        allocated.push_back(onePass ? allocator.HandOut(keyTop).recordNo
                                    : AllocateAddressRecord(harness.module.clientFiles, keyTop));
        if (!onePass) WriteNewAddress(harness, allocated.back(), expectedFile);
      }
      if (onePass) allocator.WriteCounts();
      for (const int recordNo : onePass ? allocated : std::vector<int>{})
        WriteNewAddress(harness, recordNo, expectedFile);

      EXPECT_EQ(allocated, c.expected);
      expectedFile.replace(0, kLength, SiblingHeader(c.finalTop, c.finalCount));
      EXPECT_EQ(harness.folder.Read("ACME.ADD"), expectedFile);
    }
  }
}

// Record numbers end at 10000: with no removed record up to there, nothing is
// handed out (0) and nothing is written.
TEST(AddressFileTest, NoRecordBeyondTheLastIsHandedOut) {
  struct Case {
    const char* what;
    std::string_view topRecord;
    std::string_view addressCount;
    int fileTop;
    std::set<int> removed;
  };
  const Case kCases[] = {
      {"full, none removed", " 10000", " 9999", 10000, {}},
      {"full, counts promise a removed record that is not there", " 10000", " 9990", 10000, {}},
      {"a header beyond the last record, removed only beyond it", " 10003", " 10001", 10003, {10002}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    const std::string before = AddressFile(SiblingHeader(c.topRecord, c.addressCount), c.fileTop, c.removed);
    harness.folder.Write("ACME.ADD", before);
    OpenAcmeAddressFile(harness);

    EXPECT_EQ(AllocateAddressRecord(harness.module.clientFiles, 999), 0);
    EXPECT_EQ(harness.folder.Read("ACME.ADD"), before);
  }
}

TEST(AddressFileTest, MarkerOnlyCountsAtTheStartOfTheName) {
  Harness harness;
  std::string file =
      AddressHeaderBytes(" 3", " 1") + AddressRecordBytes(" ||||||||.|||") + AddressRecordBytes("CLIENT 3");
  harness.folder.Write("ACME.ADD", file);
  OpenAcmeAddressFile(harness);

  EXPECT_EQ(AllocateAddressRecord(harness.module.clientFiles, 3), 4);
}

TEST(AddressFileTest, ReleaseMarksTheNameAndKeepsTheLines) {
  Harness harness;
  harness.folder.Write("ACME.ADD", AddressFile(SiblingHeader(" 9", " 8"), 9, {}));
  OpenAcmeAddressFile(harness);

  ReleaseAddressRecord(harness.module.clientFiles, 5);

  const std::string after = harness.folder.Read("ACME.ADD");
  EXPECT_EQ(Record(after, 1), SiblingHeader(" 9", " 7"));
  EXPECT_EQ(Record(after, 5), kMarkerName + AddressRecordBytes("CLIENT 5").substr(28));
  EXPECT_EQ(AllocateAddressRecord(harness.module.clientFiles, 9), 5);
  EXPECT_EQ(Record(harness.folder.Read("ACME.ADD"), 1), SiblingHeader(" 9", " 8"));
}

TEST(AddressFileTest, AlignmentFollowsOnlyALargerKeyTopRecord) {
  struct Case {
    const char* what;
    std::string header;
    int keyTopRecord;
    std::string expected;
  };
  const std::string zeroFields(75, '\0');
  const Case kCases[] = {
      {"key file ahead", SiblingHeader(" 9", " 6"), 12, SiblingHeader(" 12", " 11")},
      {"key file level", SiblingHeader(" 9", " 6"), 9, SiblingHeader(" 9", " 6")},
      {"key file behind", SiblingHeader(" 9", " 6"), 4, SiblingHeader(" 9", " 6")},
      // A file of zero length reads as zero bytes, whose counters read as 0.
      {"empty file", "", 1, Padded(" 1", 28) + Padded(" 0", 25) + zeroFields},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    harness.folder.Write("ACME.ADD", c.header);
    OpenAcmeAddressFile(harness);

    AlignAddressHeader(harness.module.clientFiles, c.keyTopRecord);

    EXPECT_EQ(harness.folder.Read("ACME.ADD"), c.expected);
  }
}

}  // namespace
}  // namespace custaddr::test
