#pragma once

#include "records/long_operation_notices.h"
#include "records/name_index.h"

namespace custaddr {

// Puts positions 1..indexSize of the name index into name order (stable) and
// marks it sorted. Touches no file, so a dialogue may sort with its files open;
// the exits rewrite the key file themselves. The notices the module shows
// leave the screen cleared.
void SortNameIndex(NameIndex& index, LongOperationNotices& notices);

}  // namespace custaddr
