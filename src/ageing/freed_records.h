#pragma once

#include "records/client_files.h"

namespace custaddr {

// Marks the summary record of the current period of the client whose key
// record is in the key buffer as released. The key buffer is taken as it
// stands: the caller's changes to it are still to be written.
void ReleaseSummaryRecord(ClientFiles& clientFiles);

}  // namespace custaddr
