#pragma once

#include <string>

#include "run/module.h"

namespace custaddr {

// The bill-ending date of one period (1 to 4) from the three number texts of
// the ageing file's record 2, as read into the ageing buffer.
std::string PeriodDate(const FileTable& files, int period);

// Sets periodDateLabel: the date of the current period, or "Start up" when
// no bill has ended yet.
void MakePeriodDateLabel(Module& module);

}  // namespace custaddr
