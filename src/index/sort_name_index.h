#pragma once

#include "run/module.h"

namespace custaddr {

// Puts positions 1..indexSize of the name index into name order (stable) and
// marks it sorted. Touches no file, so a dialogue may sort with its files open;
// the exits rewrite the key file themselves. Leaves the screen cleared.
void SortNameIndex(Module& module);

}  // namespace custaddr
