#include "tools/client_file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/harness.h"

namespace custaddr::test {
namespace {

// Record n (from 1) as the module's record reads give it: zero bytes where
// the file ends inside it.
std::string ExpectedRecord(const std::string& bytes, std::size_t length, long recordNo) {
  std::string record(length, '\0');
  const std::size_t start = static_cast<std::size_t>(recordNo - 1) * length;
  if (start < bytes.size()) record.replace(0, std::min(length, bytes.size() - start), bytes, start, length);
  return record;
}

// Walks by single steps, by skips and by runs of records, and notes every
// record seen with the number it was asked for; the walk's own count must
// agree, and it must end after record `last`.
std::vector<std::pair<long, std::string>> Walk(const RecordSource& source, std::size_t length, int how,
                                               long last) {
  RecordWalk walk(source, length);
  std::vector<std::pair<long, std::string>> seen;
  long next = 1;
  for (int step = 0;; ++step) {
    if (how == 2) {
      const std::string_view records = walk.NextRecords(1 + step % 300);
      if (records.empty()) {
        EXPECT_EQ(next, last + 1) << "the walk ends after the last record";
        break;
      }
      for (std::size_t at = 0; at < records.size(); at += length) {
        seen.emplace_back(next++, std::string(records.substr(at, length)));
      }
    } else {
      const bool skip = how == 1 && step % 3 == 0;
      if (skip) next += step % 7;
      const std::optional<std::string_view> record = skip ? walk.SkipTo(next) : walk.Next();
      if (!record) {
        EXPECT_GT(next, last) << "the walk ends after the last record";
        EXPECT_LE(walk.recordNo(), last);
        break;
      }
      seen.emplace_back(next++, std::string(*record));
    }
    EXPECT_EQ(walk.recordNo(), next - 1);
  }
  return seen;
}

// A file on the disk is read a chunk of about 32 KB at a time; records that
// straddle nothing, a last record the file ends inside and skips across
// chunks must come out as from the bytes in memory.
TEST(RecordWalkTest, TheDiskGivesTheRecordsOfTheBytes) {
  const struct {
    std::size_t length;
    std::size_t size;
  } kCases[] = {{128, 0},        {128, 127},           {128, 128 * 256},  {128, 128 * 600 + 50},
                {57, 57 * 1000}, {57, 57 * 1201 + 56}, {96, 96 * 700 + 1}};
  std::mt19937 random(5);
  for (const auto& c : kCases) {
    SCOPED_TRACE("records of " + std::to_string(c.length) + ", " + std::to_string(c.size) + " bytes");
    std::string bytes(c.size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    const TempFolder folder;
    folder.Write("ACME.ADD", bytes);
    DriveMap drives;
    drives.SetFolder('B', folder.path());
    const FileReader file(drives, "B:ACME.ADD");
    for (int how = 0; how < 3; ++how) {
      const long last = RecordSource(bytes).RecordCount(c.length);
      const auto fromMemory = Walk(RecordSource(bytes), c.length, how, last);
      EXPECT_EQ(Walk(RecordSource(file), c.length, how, last), fromMemory) << "walk " << how;
      for (const auto& [recordNo, record] : fromMemory) {
        ASSERT_EQ(record, ExpectedRecord(bytes, c.length, recordNo)) << "record " << recordNo;
      }
    }
  }
}

// A sibling program that cuts a file short while a tool reads it ends the
// walk where the bytes end, without a fault; one that adds to it is not
// followed, so one check sees one set of bytes.
TEST(RecordWalkTest, AFileChangedSinceItsOpening) {
  std::string bytes(128 * 1000, 'A');
  const TempFolder folder;
  folder.Write("ACME.ADD", bytes);
  DriveMap drives;
  drives.SetFolder('B', folder.path());
  const FileReader file(drives, "B:ACME.ADD");
  std::filesystem::resize_file(folder.path() / "ACME.ADD", 128 * 299 + 10);
  const auto seen = Walk(RecordSource(file), 128, 0, 300);
  ASSERT_EQ(seen.size(), 300U);
  EXPECT_EQ(seen.back().second, std::string(10, 'A') + std::string(118, '\0'));
  RecordWalk walk(RecordSource(file), 128);
  EXPECT_FALSE(walk.SkipTo(301));

  folder.Write("ACME.KEY", std::string(57 * 700, 'K'));
  const FileReader grown(drives, "B:ACME.KEY");
  folder.Write("ACME.KEY", std::string(57 * 1400, 'K'));
  EXPECT_EQ(Walk(RecordSource(grown), 57, 0, 700).size(), 700U);
}

}  // namespace
}  // namespace custaddr::test
