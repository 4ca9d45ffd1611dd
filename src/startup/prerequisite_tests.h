#pragma once

#include <optional>

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// Each test returns the hand-over to the set-up program when the file that
// program writes is missing, and nothing when the file opens.
std::optional<Next> CheckSubtotalsFile(Module& module);
std::optional<Next> CheckBillingCodesFile(Module& module);

}  // namespace custaddr
