#pragma once

#include "run/module.h"

namespace custaddr {

// The amounts of the client being looked at (module.browse) for the current
// period, in module.periodAmounts. A period outside 1..4 is taken as 1 and
// kept so. A client without an ageing record (number below 3) is handed the
// next one first and its key record is written with the new number.

// Fills the amounts from the client's ageing record; a client that had none reads 0.
void LoadPeriodAmounts(Module& module);
// Writes startBalance, charges and credits into the current period's fields
// of the client's ageing record, the other periods' fields as read, and
// recomputes totalDue.
void StorePeriodAmounts(Module& module);

}  // namespace custaddr
