#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The print menu. From its beginning a cleared screen follows an abandoned
// printout; `again` shows it below the unknown key just shown.
Next ShowPrintMenu(Module& module, bool again);

}  // namespace custaddr
