#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The main loop of the module once the client files are open; X and M leave
// with the name index sorted and the key file rewritten when it is unsorted.
Next ModuleMenu(Module& module);

}  // namespace custaddr
