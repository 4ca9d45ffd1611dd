#pragma once

#include "records/client_files.h"
#include "records/long_operation_notices.h"

namespace custaddr {

// Zeroes the ageing file (every client's figures and the bill-ending dates)
// and ties every key record, removed or not, to a fresh record k + 1.
void RebuildAgeingFile(ClientFiles& clientFiles, LongOperationNotices& notices);
// The first ageing header of a new billing code name: 3 and 1, on disk and in
// memory, with record 4, the first client's, cleared of what an earlier
// set-up left there.
void ResetAgeingHeader(ClientFiles& clientFiles);
// The first summary header field and a fresh address header for a new
// billing code name.
void InitialiseNewHeaders(ClientFiles& clientFiles);

}  // namespace custaddr
