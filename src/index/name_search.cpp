#include "index/name_search.h"

#include "index/sort_name_index.h"

namespace custaddr {

bool ScanNameIndex(const NameIndex& index, BrowseState& browse, std::string_view text) {
  for (int position = 1; position <= index.indexSize; ++position) {
    if (std::string_view(index[position].indexName).starts_with(text)) {
      browse.currentPosition = position;
      return true;
    }
  }
  browse.currentPosition = index.indexSize + 1;
  return false;
}

bool FindBillingName(NameIndex& index, BrowseState& browse, LongOperationNotices& notices,
                     std::string_view text) {
  if (index.indexSize == 0) return false;
  if (index.Unsorted()) SortNameIndex(index, notices);
  return ScanNameIndex(index, browse, text);
}

}  // namespace custaddr
