#pragma once

#include "run/module.h"

namespace custaddr {

// When the key header says unsorted: writes the key file anew in the order of
// the sorted name index without its removed names, puts it in place of the
// old one and closes every file. Run only on the way out of the module.
void RewriteKeyFile(Module& module);

}  // namespace custaddr
