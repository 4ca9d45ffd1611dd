#include "index/name_search.h"

#include <gtest/gtest.h>

#include "index_fixture.h"

namespace custaddr::test {
namespace {

TEST(NameSearchTest, FindsTheFirstNameThatBeginsWithTheText) {
  struct Case {
    const char* text;
    bool found;
    int position;
  };
  // Sorted, as FindBillingName leaves it.
  const Entries kIndex = {{"SMALL", 2}, {"SMITH", 3}, {"SMITHERS", 4}, {kRemoved, 0}, {kRemoved, 6}};
  const Case kCases[] = {
      {"SM", true, 1},
      {"SMITH", true, 2},
      {"SMITH       ", true, 2},
      {"SMITHERS", true, 3},
      {"", true, 1},
      {"||||||||.|||", true, 4},
      {"JONES", false, 6},
      {"SMITH        ", false, 6},  // longer than any name
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    Harness harness;
    SetIndex(harness.module.clientFiles.nameIndex, kIndex);
    harness.module.clientFiles.nameIndex.indexSortState = 'S';
    harness.module.browse.currentPosition = 99;

    EXPECT_EQ(FindBillingName(harness.module.clientFiles.nameIndex, harness.module.browse.currentPosition,
                              harness.module.notices, c.text),
              c.found);
    EXPECT_EQ(harness.module.browse.currentPosition, c.position);
    EXPECT_EQ(GetIndex(harness.module.clientFiles.nameIndex), Padded12(kIndex));
  }
}

TEST(NameSearchTest, ASearchThatFailedLeavesNoTrace) {
  Harness harness;
  SetIndex(harness.module.clientFiles.nameIndex, {{"ADAMS", 2}, {"JONES", 3}});
  harness.module.clientFiles.nameIndex.indexSortState = 'S';

  EXPECT_FALSE(FindBillingName(harness.module.clientFiles.nameIndex, harness.module.browse.currentPosition,
                               harness.module.notices, "ZZ"));
  EXPECT_TRUE(FindBillingName(harness.module.clientFiles.nameIndex, harness.module.browse.currentPosition,
                              harness.module.notices, "JONES"));
  EXPECT_EQ(harness.module.browse.currentPosition, 2);
}

TEST(NameSearchTest, FindSortsAnUnsortedIndexFirstAndScanNever) {
  const Entries kUnsorted = {{"SMITH", 2}, {"SMALL", 3}, {"ADAMS", 4}};
  {
    Harness harness;
    SetIndex(harness.module.clientFiles.nameIndex, kUnsorted);
    harness.module.clientFiles.nameIndex.indexSortState = 'U';
    harness.screen().PrintText("THE LOOK-UP PROMPT");

    EXPECT_TRUE(
        ScanNameIndex(harness.module.clientFiles.nameIndex, harness.module.browse.currentPosition, "SM"));
    EXPECT_EQ(harness.module.browse.currentPosition, 1);
    EXPECT_EQ(GetIndex(harness.module.clientFiles.nameIndex), Padded12(kUnsorted));
    EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSortState, 'U');
    EXPECT_EQ(harness.FindRow("THE LOOK-UP PROMPT"), 1);
  }
  {
    Harness harness;
    SetIndex(harness.module.clientFiles.nameIndex, kUnsorted);
    harness.module.clientFiles.nameIndex.indexSortState = 'U';
    harness.screen().PrintText("THE LOOK-UP PROMPT");

    EXPECT_TRUE(FindBillingName(harness.module.clientFiles.nameIndex, harness.module.browse.currentPosition,
                                harness.module.notices, "SM"));
    EXPECT_EQ(harness.module.browse.currentPosition, 2);
    EXPECT_EQ(GetIndex(harness.module.clientFiles.nameIndex),
              Padded12({{"ADAMS", 4}, {"SMALL", 3}, {"SMITH", 2}}));
    EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSortState, 'S');
    EXPECT_EQ(harness.FindRow("THE LOOK-UP PROMPT"), 0);
  }
}

TEST(NameSearchTest, AnEmptyIndexIsNotSearched) {
  Harness harness;
  harness.module.clientFiles.nameIndex.indexSortState = 'U';
  harness.module.browse.currentPosition = 7;

  EXPECT_FALSE(FindBillingName(harness.module.clientFiles.nameIndex, harness.module.browse.currentPosition,
                               harness.module.notices, ""));
  EXPECT_EQ(harness.module.browse.currentPosition, 7);
  EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSortState, 'U');

  EXPECT_FALSE(
      ScanNameIndex(harness.module.clientFiles.nameIndex, harness.module.browse.currentPosition, ""));
  EXPECT_EQ(harness.module.browse.currentPosition, 1);
}

}  // namespace
}  // namespace custaddr::test
