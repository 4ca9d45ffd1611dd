#pragma once

#include "startup/module.h"

namespace custaddr {

// Puts positions 1..indexSize of the name index into name order (stable) and
// marks it sorted; on the way out of the module (rewriteOnExit) the key file
// is then rewritten in that order. Leaves the screen cleared.
void SortNameIndex(Module& module);

}  // namespace custaddr
