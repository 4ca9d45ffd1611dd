#include "index/sort_name_index.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "console/screen_lines.h"

namespace custaddr {

namespace {

// Names compare by character code 0..255, so the removal marker ("|", 124)
// sorts after digits and capitals but before "~" and the upper half.
bool NameGreater(std::string_view left, std::string_view right) {
  return std::lexicographical_compare(
      right.begin(), right.end(), left.begin(), left.end(),
      [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
}

// Carries the entry at i + 1 down past every greater name before it; equal
// names are never exchanged.
void SinkEntry(NameIndex& index, int i) {
  while (NameGreater(index[i].indexName, index[i + 1].indexName)) {
    std::swap(index[i], index[i + 1]);
    if (i == 1) return;
    --i;
  }
}

// An insertion sort, because the index is nearly always in order: one
// comparison per entry already in place.
void InsertionSort(NameIndex& index) {
  for (int i = 1; i < index.indexSize; ++i) SinkEntry(index, i);
}

}  // namespace

void SortNameIndex(Module& module) {
  Screen& screen = module.screen();
  PrintZoneLine(screen, " --- SORTING ---");
  InsertionSort(module.nameIndex);
  screen.ClearScreen();
  module.nameIndex.indexSortState = kSortedMark;
}

}  // namespace custaddr
