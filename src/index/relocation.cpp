#include "index/relocation.h"

#include <string>

#include "index/name_search.h"
#include "index/sort_name_index.h"
#include "records/key_file.h"

namespace custaddr {

void ResortAndRelocate(Module& module) {
  const std::string keptAnswer = module.answer;
  SortNameIndex(module);
  const std::string billingName = module.files.Field(handle::kKey, key_field::kBillingName);
  FindBillingName(module, billingName);
  module.answer = keptAnswer;
}

}  // namespace custaddr
