#pragma once

#include <string_view>

#include "console/screen.h"

namespace custaddr {

// The line forms every dialogue prints with.

// A line holding one blank: the screen idiom for an empty line.
void PrintBlankLine(Screen& screen);
// Zone separator, the text, line end: most lines start in column 15 this way.
void PrintZoneLine(Screen& screen, std::string_view text);
// Text from column 1, line end.
void PrintLine(Screen& screen, std::string_view text);

}  // namespace custaddr
