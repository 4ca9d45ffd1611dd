#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// Every billing name of the index in its order, 54 to a page (choices B and P).
Next PrintBillingNames(Module& module);

}  // namespace custaddr
