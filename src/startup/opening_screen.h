#pragma once

#include "startup/module.h"
#include "startup/steps.h"

namespace custaddr {

// The first screen: on to the billing code name prompt, to ZENTRA, or out.
Next OpeningScreen(Module& module, bool fromKeyLines);

}  // namespace custaddr
