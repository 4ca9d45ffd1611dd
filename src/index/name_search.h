#pragma once

#include <string_view>

#include "records/long_operation_notices.h"
#include "records/name_index.h"

namespace custaddr {

// The first position whose name begins with the text, in the index's present
// order; position gets it, or indexSize + 1 when no name matches. Touches
// neither the notices nor the order.
bool ScanNameIndex(const NameIndex& index, int& position, std::string_view text);
// As ScanNameIndex, after sorting an unsorted index, so the alphabetically
// first match wins. An empty index is not searched and leaves position alone.
bool FindBillingName(NameIndex& index, int& position, LongOperationNotices& notices, std::string_view text);

}  // namespace custaddr
