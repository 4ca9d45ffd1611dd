#include "index/relocation.h"

#include <string>

#include "index/name_search.h"
#include "index/sort_name_index.h"
#include "records/key_file.h"

namespace custaddr {

void ResortAndRelocate(ClientFiles& clientFiles, int& position, LongOperationNotices& notices) {
  SortNameIndex(clientFiles.nameIndex, notices);
  const std::string billingName = clientFiles.files.Field(handle::kKey, key_field::kBillingName);
  FindBillingName(clientFiles.nameIndex, position, notices, billingName);
}

}  // namespace custaddr
