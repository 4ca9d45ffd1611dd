#include "index/name_search.h"

#include "console/screen_lines.h"
#include "index/sort_name_index.h"

namespace custaddr {

bool ScanNameIndex(Module& module, std::string_view text) {
  const NameIndex& index = module.nameIndex;
  for (int position = 1; position <= index.indexSize; ++position) {
    if (std::string_view(index[position].indexName).starts_with(text)) {
      module.browse.currentPosition = position;
      return true;
    }
  }
  module.browse.currentPosition = index.indexSize + 1;
  return false;
}

bool FindBillingName(Module& module, std::string_view text) {
  if (module.nameIndex.indexSize == 0) return false;
  if (module.nameIndex.Unsorted()) SortNameIndex(module);
  return ScanNameIndex(module, text);
}

void ShowEntryNotFound(Module& module) {
  Screen& screen = module.screen();
  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintZoneLine(screen, "*** THIS ENTRY NOT FOUND ***");
  PrintBlankLine(screen);
}

}  // namespace custaddr
