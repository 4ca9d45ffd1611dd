#pragma once

#include "run/module.h"

namespace custaddr {

// Rewrites the ageing file without the records released since it was last
// compacted, in key-file order (key record k gets ageing record k + 1), and
// opens it again. The new file is written in full under NEWAGEXX.AGE and then
// put in the place of the old one in one step, so the ageing file name always
// holds a whole file.
void CompactAgeingFile(Module& module);

}  // namespace custaddr
