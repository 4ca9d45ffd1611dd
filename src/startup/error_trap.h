#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The module-wide handler: the data-drive message and ZENTRA for a failed
// configuration step, else the general error line and the opening screen's key lines.
Next ErrorTrap(Module& module, int errorNumber, int errorLocation);

}  // namespace custaddr
