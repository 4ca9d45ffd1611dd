#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The address printout (choices C and O) from the client the look-up found:
// module.browse.currentPosition at its entry, its key and address records in
// their buffers and its amounts in module.periodAmounts. Runs to the end of
// the index in the form the operator chooses.
Next PrintAddresses(Module& module);

}  // namespace custaddr
