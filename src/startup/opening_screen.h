#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The first screen: on to the billing code name prompt, to ZENTRA, or out.
Next OpeningScreen(Module& module, bool fromKeyLines);

}  // namespace custaddr
