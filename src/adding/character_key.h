#pragma once

#include <string>

#include "run/module.h"

namespace custaddr {

// One key, not echoed. A key without a character gives the code-0 character
// and its scan code is dropped with it: read as a key of its own, PgDn's 81
// would be "Q" and Alt+N's 49 the digit "1".
std::string ReadCharacterKey(Module& module);

}  // namespace custaddr
