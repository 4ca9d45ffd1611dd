#pragma once

#include "run/module.h"

namespace custaddr {

// The bill of the current period of the client shown: 1, 2 and 3 set the
// start balance (rounded to cents), the credits (held negative) and the
// charges in memory; RETURN or SPACE stores all three and returns.
void BalanceScreen(Module& module);

}  // namespace custaddr
