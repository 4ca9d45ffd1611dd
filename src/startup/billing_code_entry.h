#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The billing code name prompt: the name is read and checked, the set-up
// files are tested, then the client files are opened.
Next BillingCodePrompt(Module& module, bool fromBeginning);

}  // namespace custaddr
