#pragma once

#include <string_view>

#include "records/browse_state.h"
#include "records/long_operation_notices.h"
#include "records/name_index.h"

namespace custaddr {

// The first position whose name begins with the text, in the index's present
// order; browse.currentPosition gets it, or indexSize + 1 when no name
// matches. Touches neither the notices nor the order.
bool ScanNameIndex(const NameIndex& index, BrowseState& browse, std::string_view text);
// As ScanNameIndex, after sorting an unsorted index, so the alphabetically
// first match wins. An empty index is not searched and leaves currentPosition alone.
bool FindBillingName(NameIndex& index, BrowseState& browse, LongOperationNotices& notices,
                     std::string_view text);

}  // namespace custaddr
