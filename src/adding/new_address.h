#pragma once

#include "run/module.h"

namespace custaddr {

// Gives the billing name being added an address record of its own, a removed
// one first, and starts its five lines blank. The address header counts the
// record at once; the record itself is written with the client.
void TakeNewAddress(Module& module);

}  // namespace custaddr
