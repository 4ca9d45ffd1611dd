#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// Gives the billing name being added an address record of its own, a removed
// one first, starts its five lines blank and leads to its entry screen. The
// address header counts the record at once; the record itself is written with
// the client. When the address file has no record left to hand out, the name
// is refused: the full message on a cleared screen, the module menu below it,
// nothing written.
Next TakeNewAddress(Module& module);

}  // namespace custaddr
