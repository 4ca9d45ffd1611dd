#pragma once

#include "run/module.h"

namespace custaddr {

// Sorts the name index and searches it for the billingName of the key record
// in the key buffer (all 12 characters), so that currentPosition follows the
// client being browsed to its place in name order. When the buffer holds the
// key header (after a removal wrote it), the search finds nothing and shows
// nothing; the caller decides where the browse goes on. The operator's input
// text is kept as it was.
void ResortAndRelocate(Module& module);

}  // namespace custaddr
