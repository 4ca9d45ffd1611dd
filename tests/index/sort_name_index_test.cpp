#include "index/sort_name_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "index_fixture.h"
#include "support/exchange_sort.h"

namespace custaddr::test {
namespace {

// Names drawn from few characters, so equal names are common, with removed
// entries and names that sort above the removal marker.
NameIndex RandomIndex(std::mt19937& random, int size) {
  static const std::string kCharacters = std::string(" 09AZ|}~.") + "\x8E\xFF";
  NameIndex index;
  index.indexSize = size;
  std::uniform_int_distribution<std::size_t> pick(0, kCharacters.size() - 1);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int position = 1; position <= index.indexSize; ++position) {
    if (kind(random) == 0) {
      index[position] = {kRemovalMarker, kind(random) < 5 ? 0 : position + 1};
      continue;
    }
    std::string name(static_cast<std::size_t>(kind(random) % 3 + 1), ' ');
    for (char& character : name) character = kCharacters[pick(random)];
    index[position] = {name, position + 1};
  }
  index.indexSortState = 'U';
  return index;
}

TEST(SortNameIndexTest, GivesTheExchangeSortsOrderEntryForEntry) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> size(0, 300);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Every tenth index is full.
    const NameIndex before = RandomIndex(random, round % 10 == 0 ? NameIndex::kAddingLimit : size(random));
    NameIndex expected = before;
    ExchangeSort(expected);
    Harness harness;
    harness.module.clientFiles.nameIndex = before;

    SortNameIndex(harness.module.clientFiles.nameIndex, harness.module.notices);

    const NameIndex& sorted = harness.module.clientFiles.nameIndex;
    ASSERT_EQ(sorted.indexSize, before.indexSize);
    for (int position = 1; position <= sorted.indexSize; ++position) {
      ASSERT_EQ(sorted[position], expected[position]) << "position " << position;
    }
  }
}

TEST(SortNameIndexTest, PutsNamesInCharacterCodeOrderKeepingEqualNamesInPlace) {
  struct Case {
    const char* what;
    Entries before;
    Entries after;
  };
  const Case kCases[] = {
      {"empty", {}, {}},
      {"one entry", {{"SMITH", 2}}, {{"SMITH", 2}}},
      {"removed entries go last",
       {{"SMITH", 2}, {"ADAMS", 3}, {kRemoved, 0}, {"JONES", 5}},
       {{"ADAMS", 3}, {"JONES", 5}, {"SMITH", 2}, {kRemoved, 0}}},
      {"equal names keep their order",
       {{kRemoved, 7}, {"SMITH", 4}, {kRemoved, 0}, {"ADAMS", 9}, {"SMITH", 2}, {kRemoved, 3}},
       {{"ADAMS", 9}, {"SMITH", 4}, {"SMITH", 2}, {kRemoved, 7}, {kRemoved, 0}, {kRemoved, 3}}},
      {"blank before digit before capital, shorter name first",
       {{"AB", 2}, {"A1", 3}, {"A", 4}, {"A.B", 5}},
       {{"A", 4}, {"A.B", 5}, {"A1", 3}, {"AB", 2}}},
      {"above the marker: tilde and the upper half",
       {{"\x8E"
         "BERG",
         2},
        {"~TILDE", 3},
        {kRemoved, 0},
        {"ZULU", 5}},
       {{"ZULU", 5},
        {kRemoved, 0},
        {"~TILDE", 3},
        {"\x8E"
         "BERG",
         2}}},
      {"already in order",
       {{"ADAMS", 2}, {"JONES", 3}, {"SMITH", 4}},
       {{"ADAMS", 2}, {"JONES", 3}, {"SMITH", 4}}},
      {"reverse order", {{"D", 2}, {"C", 3}, {"B", 4}, {"A", 5}}, {{"A", 5}, {"B", 4}, {"C", 3}, {"D", 2}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    SetIndex(harness.module.clientFiles.nameIndex, c.before);
    harness.module.clientFiles.nameIndex.indexSortState = 'U';
    harness.screen().PrintText("WHATEVER THE DIALOGUE SHOWED");

    SortNameIndex(harness.module.clientFiles.nameIndex, harness.module.notices);

    EXPECT_EQ(GetIndex(harness.module.clientFiles.nameIndex), Padded12(c.after));
    EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSortState, 'S');
    EXPECT_EQ(harness.FindShownRow(" --- SORTING ---"), 1) << "drawn while the sort runs";
    // The callers find the screen cleared.
    EXPECT_EQ(harness.FindRow("WHATEVER"), 0);
    EXPECT_EQ(harness.screen().CursorRow(), 1);
  }
}

TEST(SortNameIndexTest, TouchesNoFileEvenOnTheWayOut) {
  Harness harness;
  // No file is open at all: any read or write would fail with a bad file number.
  SetIndex(harness.module.clientFiles.nameIndex, {{"SMITH", 2}, {"ADAMS", 3}});

  SortNameIndex(harness.module.clientFiles.nameIndex, harness.module.notices);

  EXPECT_EQ(GetIndex(harness.module.clientFiles.nameIndex), Padded12({{"ADAMS", 3}, {"SMITH", 2}}));
}

}  // namespace
}  // namespace custaddr::test
