#include "records/key_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/name_index.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/one_record_forms.h"
#include "text/dos_error.h"

namespace custaddr::test {
namespace {

constexpr std::size_t kLength = 57;
const std::string kOk = "OK";

std::string Record(const std::string& bytes, int recordNo) {
  return bytes.substr(kLength * static_cast<std::size_t>(recordNo - 1), kLength);
}

void OpenAcmeKeyFile(Harness& harness) {
  harness.module.clientFiles.dataDrive = "B";
  harness.module.clientFiles.billingCodeName = "ACME";
  OpenKeyFile(harness.module.clientFiles);
}

// Fills the key buffer as the adding dialogue does before it appends.
void FillKeyRecord(Harness& harness, std::string_view billingName, int addressRecordNo) {
  harness.files.SetBuffer(handle::kKey, KeyRecordBytes(billingName, addressRecordNo, addressRecordNo + 1));
}

TEST(KeyFileTest, NewHeaderBytes) {
  Harness harness;
  OpenAcmeKeyFile(harness);
  harness.module.clientFiles.nameIndex.indexSize = 3;
  harness.module.clientFiles.nameIndex.indexSortState = 'U';

  CreateKeyHeader(harness.module.clientFiles);

  // "1" without the blank NumberToText would put in front; okMark is the 16-bit 0.
  const std::string expected = std::string("1") + std::string(11, ' ') + std::string("\x01\x00", 2) + "S " +
                               std::string(6, '\0') + std::string(1, '\0') + std::string(31, ' ') +
                               std::string(2, '\0') + " ";
  ASSERT_EQ(expected.size(), kLength);
  EXPECT_EQ(harness.folder.Read("ACME.KEY"), expected);
  EXPECT_EQ(harness.module.clientFiles.key.topRecord, 1);
  EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSize, 0);
  // A new key file leaves the sort state as the run had it.
  EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSortState, 'U');
}

TEST(KeyFileTest, ReadsTheHeaderCounts) {
  struct Case {
    std::string bytes;
    int recordsInUse;
    int topRecord;
    char sortState;
  };
  const Case kCases[] = {
      {KeyHeaderBytes("1", 1, "S "), 1, 1, 'S'},
      {KeyHeaderBytes(" 4", 4, "U ", kOk), 4, 4, 'U'},
      {KeyHeaderBytes(" 3", 999, "S "), 3, 999, 'S'},
      // Zero length: everything reads as zero bytes, which start-up takes for a missing file.
      {"", 0, 0, '\0'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.topRecord);
    Harness harness;
    harness.folder.Write("ACME.KEY", c.bytes);
    OpenAcmeKeyFile(harness);

    ReadKeyHeader(harness.module.clientFiles);

    EXPECT_EQ(harness.module.clientFiles.key.recordsInUse, c.recordsInUse);
    EXPECT_EQ(harness.module.clientFiles.key.topRecord, c.topRecord);
    EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSortState, c.sortState);
  }
}

TEST(KeyFileTest, LoadsEveryRecordInRecordOrder) {
  Harness harness;
  const std::string removed = "||||||||.|||";
  harness.folder.Write("ACME.KEY", KeyHeaderBytes(" 3", 4, "U ") + KeyRecordBytes("SMITH", 2, 3) +
                                       KeyRecordBytes(removed, 0, 0) + KeyRecordBytes("ADAMS", 4, 5));
  OpenAcmeKeyFile(harness);
  ReadKeyHeader(harness.module.clientFiles);

  LoadNameIndex(harness.module.clientFiles);

  const NameIndex& index = harness.module.clientFiles.nameIndex;
  ASSERT_EQ(index.indexSize, 3);
  EXPECT_EQ(index[1], (NameIndexEntry{Padded("SMITH", 12), 2}));
  EXPECT_EQ(index[2], (NameIndexEntry{removed, 3}));
  EXPECT_EQ(index[3], (NameIndexEntry{Padded("ADAMS", 12), 4}));
}

// The index is loaded in one read of the key file; it and the key buffer end
// as a read of one record after the other leaves them, also when the file
// ends before its topRecord says (in a record or between records).
TEST(KeyFileTest, LoadingInOneReadLeavesWhatOneReadPerRecordLeaves) {
  std::string full = KeyHeaderBytes(" 1000", 1000, "U ");
  for (int recordNo = 2; recordNo <= 1000; ++recordNo) {
    full += KeyRecordBytes("N" + std::to_string(1002 - recordNo), recordNo, recordNo + 1);
  }
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case kCases[] = {
      {"999 names", full},
      {"no names", KeyHeaderBytes(" 1", 1, "S ")},
      {"ends inside record 6", full.substr(0, kLength * 5 + 20)},
      {"ends after record 3", full.substr(0, kLength * 3)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness blocks;
    Harness oneByOne;
    for (Harness* harness : {&blocks, &oneByOne}) {
      harness->folder.Write("ACME.KEY", c.bytes);
      OpenAcmeKeyFile(*harness);
      ReadKeyHeader(harness->module.clientFiles);
    }

    LoadNameIndex(blocks.module.clientFiles);
    LoadNameIndexOneByOne(oneByOne.module);

    EXPECT_EQ(blocks.module.clientFiles.nameIndex.indexSize, oneByOne.module.clientFiles.nameIndex.indexSize);
    EXPECT_EQ(blocks.module.clientFiles.nameIndex.entries, oneByOne.module.clientFiles.nameIndex.entries);
    EXPECT_EQ(blocks.files.Buffer(handle::kKey), oneByOne.files.Buffer(handle::kKey));
  }
}

TEST(KeyFileTest, IndexTakesAtMostOneThousandEntries) {
  struct Case {
    int topRecord;
    bool fits;
  };
  const Case kCases[] = {{1001, true}, {1002, false}, {5000, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.topRecord);
    Harness harness;
    std::string bytes = KeyHeaderBytes(" 9", c.topRecord, "S ");
    for (int recordNo = 2; recordNo <= 1001; ++recordNo)
      bytes += KeyRecordBytes("N" + std::to_string(recordNo), 2, 3);
    harness.folder.Write("ACME.KEY", bytes);
    OpenAcmeKeyFile(harness);
    ReadKeyHeader(harness.module.clientFiles);

    if (c.fits) {
      LoadNameIndex(harness.module.clientFiles);
      EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSize, 1000);
      EXPECT_EQ(harness.module.clientFiles.nameIndex[1000], (NameIndexEntry{Padded("N1001", 12), 1001}));
      continue;
    }
    try {
      LoadNameIndex(harness.module.clientFiles);
      ADD_FAILURE() << "loaded a key file too large for the index";
    } catch (const DosError& error) {
      EXPECT_EQ(error.Number(), 9);
    }
  }
}

TEST(KeyFileTest, AppendingNamesToANewFile) {
  Harness harness;
  OpenAcmeKeyFile(harness);
  CreateKeyHeader(harness.module.clientFiles);
  harness.module.clientFiles.nameIndex.indexSortState = 'S';

  const std::vector<std::string> names = {"SMITH", "ADAMS", "JONES"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    FillKeyRecord(harness, names[i], static_cast<int>(i) + 2);
    AppendKeyRecords(harness.module.clientFiles,
                     std::string(harness.module.clientFiles.files.Buffer(handle::kKey)));
  }

  const std::string file = harness.folder.Read("ACME.KEY");
  ASSERT_EQ(file.size(), 4 * kLength);
  // The counts are rewritten with NumberToText; the rest of the first header stays.
  EXPECT_EQ(Record(file, 1), Padded(" 4", 12) + Int16(4) + "U " + std::string(6, '\0') +
                                 std::string(1, '\0') + std::string(31, ' ') + std::string(2, '\0') + " ");
  const NameIndex& index = harness.module.clientFiles.nameIndex;
  ASSERT_EQ(index.indexSize, 3);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int recordNo = static_cast<int>(i) + 2;
    EXPECT_EQ(Record(file, recordNo), KeyRecordBytes(names[i], recordNo, recordNo + 1));
    EXPECT_EQ(index[recordNo - 1], (NameIndexEntry{Padded(names[i], 12), recordNo}));
  }
  EXPECT_EQ(harness.module.clientFiles.key.topRecord, 4);
  EXPECT_EQ(harness.module.clientFiles.key.recordsInUse, 4);
  EXPECT_EQ(index.indexSortState, 'U');
}

TEST(KeyFileTest, HeaderUpdatesTouchOnlyTheirFields) {
  struct Case {
    const char* what;
    bool update;  // UpdateKeyHeader(3, 4), else MarkKeyFileUnsorted
    std::string expected;
  };
  const Case kCases[] = {
      {"counts", true, KeyHeaderBytes(" 3", 4, "U ", kOk)},
      {"sort flag", false, KeyHeaderBytes(" 4", 4, "U ", kOk)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    const std::string names =
        KeyRecordBytes("ADAMS", 2, 3) + KeyRecordBytes("JONES", 3, 4) + KeyRecordBytes("SMITH", 4, 5);
    harness.folder.Write("ACME.KEY", KeyHeaderBytes(" 4", 4, "S ", kOk) + names);
    OpenAcmeKeyFile(harness);
    harness.module.clientFiles.nameIndex.indexSortState = 'S';

    if (c.update) {
      UpdateKeyHeader(harness.module.clientFiles, 3, 4);
    } else {
      MarkKeyFileUnsorted(harness.module.clientFiles);
    }

    EXPECT_EQ(harness.folder.Read("ACME.KEY"), c.expected + names);
    EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSortState, 'U');
  }
}

}  // namespace
}  // namespace custaddr::test
