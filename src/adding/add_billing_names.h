#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The adding dialogue's billing-name prompt: reads the next billing name and
// checks it, then leads to its entry screen, to the offer of a base client's
// address, back here after a refusal, or to the module menu.
Next AddBillingNames(Module& module);

}  // namespace custaddr
