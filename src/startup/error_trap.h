#pragma once

#include <string_view>

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The module-wide handler: the data-drive message and ZENTRA for a failed
// configuration step, else the general error line and the opening screen's key lines.
// Each error goes to the module's error log too, with its cause, which the
// screen leaves out.
Next ErrorTrap(Module& module, int errorNumber, int errorLocation, std::string_view cause = {});

}  // namespace custaddr
