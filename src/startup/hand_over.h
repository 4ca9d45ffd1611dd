#pragma once

#include <string_view>

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// Closes every file and ends the run so that the named sibling program starts
// in its place; error 53 reaches the handler in force when it is not there.
Next HandOver(Module& module, std::string_view program);

}  // namespace custaddr
