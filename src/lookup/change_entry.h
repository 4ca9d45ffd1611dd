#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// Changes line 1..9 of the entry shown: lines 1 to 5 in the address record,
// 6 (the billing name, kept unique), 7 and 9 in the key record; line 8 opens
// the balance screen.
Next ChangeEntryDialogue(Module& module, int line);

}  // namespace custaddr
