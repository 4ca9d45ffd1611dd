// The power-cut simulator of the tests: which states a journal can leave.
#include "support/power_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/harness.h"

namespace custaddr::test {
namespace {

namespace fs = std::filesystem;
using Entry = FaultyDisk::Entry;

const fs::path kFolder = "/drive";
constexpr FaultyDisk::FileId kOld = 1;
constexpr FaultyDisk::FileId kNew = 2;

Entry Created(std::string_view name, FaultyDisk::FileId file) {
  return {DiskCall::kOpen, kFolder / name, {}, 0, {}, file};
}
Entry Written(std::string_view name, FaultyDisk::FileId file, off_t offset, std::string bytes) {
  return {DiskCall::kWrite, kFolder / name, {}, offset, std::move(bytes), file};
}
Entry Flushed(std::string_view name, FaultyDisk::FileId file) {
  return {DiskCall::kFlush, kFolder / name, {}, 0, {}, file};
}
Entry Renamed(std::string_view from, std::string_view to, FaultyDisk::FileId file) {
  return {DiskCall::kRename, kFolder / from, kFolder / to, 0, {}, file};
}
Entry FolderFlushed() { return {DiskCall::kFlush, kFolder, {}, 0, {}, 0}; }

std::set<FolderFiles> StatesOf(const std::vector<Entry>& journal) {
  const FolderSnapshot before{kFolder, {{"KEY", kOld}}, {{"KEY", "old"}}};
  std::set<FolderFiles> states;
  for (const PowerCutState& state : PowerCutStates(before, journal)) states.insert(state.files);
  return states;
}

TEST(PowerCutTest, AReplacementFlushedInOrderLeavesTheOldFileOrTheNewOne) {
  struct Case {
    const char* what;
    std::vector<Entry> journal;
    std::set<FolderFiles> states;
  };
  const Case kCases[] = {
      {"written, flushed, renamed, folder flushed",
       {Created("TMP", kNew), Written("TMP", kNew, 0, "new"), Flushed("TMP", kNew),
        Renamed("TMP", "KEY", kNew), FolderFlushed()},
       {{{"KEY", "old"}}, {{"KEY", "old"}, {"TMP", ""}}, {{"KEY", "old"}, {"TMP", "new"}}, {{"KEY", "new"}}}},
      {"renamed before its data was flushed: the key file can be left empty",
       {Created("TMP", kNew), Written("TMP", kNew, 0, "new"), Renamed("TMP", "KEY", kNew), FolderFlushed()},
       {{{"KEY", "old"}},
        {{"KEY", "old"}, {"TMP", ""}},
        {{"KEY", "old"}, {"TMP", "new"}},
        {{"KEY", "new"}},
        {{"KEY", ""}}}},
      {"an unflushed write to the file in place: it is there or not",
       {Written("KEY", kOld, 3, "+")},
       {{{"KEY", "old"}}, {{"KEY", "old+"}}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StatesOf(c.journal), c.states);
  }
}

TEST(PowerCutTest, UnflushedWritesAreLostAloneOrTornAtSectorBoundaries) {
  const std::string first(512, 'a');
  const std::string second(88, 'b');
  const std::set<FolderFiles> states =
      StatesOf({Written("KEY", kOld, 0, first + second), Written("KEY", kOld, 700, "c")});

  const std::string gap(100, '\0');
  for (const std::string& expected : {
           std::string("old"),
           first + second,
           first + second + gap + "c",
           "old" + std::string(697, '\0') + "c",  // the first write lost alone
           first,                                 // torn, nothing after it kept
           first + std::string(188, '\0') + "c",  // torn, the later write kept
           "old" + std::string(509, '\0') + second + gap + "c",
       }) {
    EXPECT_TRUE(states.contains({{"KEY", expected}})) << expected.size() << " bytes";
  }
}

// Writes of one byte each to places of their own in one file, the first at
// its end: the file as it is with exactly the writes of `kept` (a bit per
// write) on the disk. A place before a kept write that no kept write reached
// reads as a zero byte.
std::string Kept(std::size_t writes, std::size_t kept) {
  std::string content = "old";
  for (std::size_t i = 0; i < writes; ++i) {
    if ((kept >> i & 1U) == 0) continue;
    content.resize(std::max(content.size(), 4 + i), '\0');
    content[3 + i] = static_cast<char>('a' + i);
  }
  return content;
}

std::set<FolderFiles> StatesOfWrites(std::size_t writes) {
  std::vector<Entry> journal;
  for (std::size_t i = 0; i < writes; ++i) {
    journal.push_back(
        Written("KEY", kOld, static_cast<off_t>(3 + i), std::string(1, static_cast<char>('a' + i))));
  }
  return StatesOf(journal);
}

TEST(PowerCutTest, AnySubsetOfTheUnflushedWritesCanBeKept) {
  // Three writes: all eight subsets, whatever the order they were made in.
  const std::set<FolderFiles> few = StatesOfWrites(3);
  for (std::size_t kept = 0; kept < 8; ++kept) {
    EXPECT_TRUE(few.contains({{"KEY", Kept(3, kept)}})) << "writes kept: " << kept;
  }
  // Eight writes: each kept alone, each lost alone, and the first ones kept.
  const std::set<FolderFiles> many = StatesOfWrites(8);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_TRUE(many.contains({{"KEY", Kept(8, std::size_t{1} << i)}})) << "write " << i + 1 << " alone";
    EXPECT_TRUE(many.contains({{"KEY", Kept(8, 0xFFU & ~(std::size_t{1} << i))}}))
        << "write " << i + 1 << " lost alone";
    EXPECT_TRUE(many.contains({{"KEY", Kept(8, (std::size_t{1} << (i + 1)) - 1)}}))
        << "the first " << i + 1 << " kept";
  }
}

TEST(PowerCutTest, WrittenIntoAFolderTheStatesAreWhatTheFilesHold) {
  TempFolder folder;
  folder.Write("KEY", "old");
  std::filesystem::create_directory(folder.path() / "programs");
  WriteFolder({{"KEY", "new"}, {"TMP", "x"}}, folder.path());
  EXPECT_EQ(folder.Read("KEY"), "new");
  EXPECT_EQ(folder.Read("TMP"), "x");
  WriteFolder({{"KEY", "old"}}, folder.path());
  EXPECT_FALSE(folder.Exists("TMP"));
  EXPECT_TRUE(folder.Exists("programs"));
}

}  // namespace
}  // namespace custaddr::test
