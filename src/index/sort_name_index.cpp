#include "index/sort_name_index.h"

#include <algorithm>

namespace custaddr {

namespace {

bool NameBefore(const NameIndexEntry& left, const NameIndexEntry& right) {
  return left.indexName < right.indexName;
}

// A stable sort: equal names (removed entries among them) keep their order,
// so the result is the one carrying each entry down past every greater name
// gives. An index in order, the usual case, costs one comparison per entry.
void SortPositions(NameIndex& index) {
  const auto first = index.entries.begin() + 1;
  const auto last = first + index.indexSize;
  if (std::is_sorted(first, last, NameBefore)) return;
  std::stable_sort(first, last, NameBefore);
}

}  // namespace

void SortNameIndex(NameIndex& index, LongOperationNotices& notices) {
  notices.Begin(LongOperation::kSort);
  SortPositions(index);
  notices.End(LongOperation::kSort);
  index.indexSortState = kSortedMark;
}

}  // namespace custaddr
