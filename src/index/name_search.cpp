#include "index/name_search.h"

#include "index/sort_name_index.h"

namespace custaddr {

bool ScanNameIndex(const NameIndex& index, int& position, std::string_view text) {
  for (int at = 1; at <= index.indexSize; ++at) {
    if (std::string_view(index[at].indexName).starts_with(text)) {
      position = at;
      return true;
    }
  }
  position = index.indexSize + 1;
  return false;
}

bool FindBillingName(NameIndex& index, int& position, LongOperationNotices& notices, std::string_view text) {
  if (index.indexSize == 0) return false;
  if (index.Unsorted()) SortNameIndex(index, notices);
  return ScanNameIndex(index, position, text);
}

}  // namespace custaddr
