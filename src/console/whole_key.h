#pragma once

#include <string>

#include "console/console.h"

namespace custaddr {

// One key read as a whole: a key without a character (an arrow, a function
// key) comes back as its two codes, the code-0 character and the scan code,
// so that its scan code never acts as a letter key of its own.
std::string ReadWholeKey(Console& console);
bool IsKeyWithoutCharacter(const std::string& key);

}  // namespace custaddr
