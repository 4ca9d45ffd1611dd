#pragma once

#include "records/client_files.h"
#include "records/long_operation_notices.h"

namespace custaddr {

// Sorts the name index and searches it for the billingName of the key record
// in the key buffer (all 12 characters), so that position follows the
// client being browsed to its place in name order. When the buffer holds the
// key header (after a removal wrote it), the search finds nothing and shows
// nothing; the caller decides where the browse goes on.
void ResortAndRelocate(ClientFiles& clientFiles, int& position, LongOperationNotices& notices);

}  // namespace custaddr
