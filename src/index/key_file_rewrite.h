#pragma once

#include "records/client_files.h"
#include "records/long_operation_notices.h"

namespace custaddr {

// When the key header says unsorted: writes the key file anew in the order of
// the sorted name index without its removed names, puts it in place of the
// old one and closes every file. Run only on the way out of the module.
void RewriteKeyFile(ClientFiles& clientFiles, LongOperationNotices& notices);

}  // namespace custaddr
