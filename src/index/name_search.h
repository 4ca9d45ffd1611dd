#pragma once

#include <string_view>

#include "run/module.h"

namespace custaddr {

// The first position whose name begins with the text, in the index's present
// order; module.browse.currentPosition gets it, or indexSize + 1 when no name
// matches. Touches neither the screen nor the order.
bool ScanNameIndex(Module& module, std::string_view text);
// As ScanNameIndex, after sorting an unsorted index, so the alphabetically
// first match wins. An empty index is not searched and leaves currentPosition alone.
bool FindBillingName(Module& module, std::string_view text);
// "*** THIS ENTRY NOT FOUND ***" on a cleared screen; does not wait.
void ShowEntryNotFound(Module& module);

}  // namespace custaddr
