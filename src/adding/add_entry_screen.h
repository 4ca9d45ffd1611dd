#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The entry screen of the billing name being added: the operator fills its
// eight lines in any order, and "Q" writes the client and goes back to the
// billing-name prompt. There is no way back without writing.
Next AddEntryScreen(Module& module);

}  // namespace custaddr
