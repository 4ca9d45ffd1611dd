#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// Removal by marking: a removed billing name keeps its key record, marked,
// until the key file is rewritten on leaving; its index entry is marked the
// same way; the key header is written once per operation, marked unsorted.

// D: removes the billing name shown; its address record stays for the other
// names that may use it.
Next DeleteBillingName(Module& module);
// E: after the Y/N question, removes the billing name shown, its address
// record and every other billing name that uses that address record.
Next EraseAddress(Module& module);
// Removes the entry at currentPosition, whose key record (in the key buffer)
// points outside the address file. The caller moves on to the next position.
void RemoveDamagedEntry(Module& module);

}  // namespace custaddr
