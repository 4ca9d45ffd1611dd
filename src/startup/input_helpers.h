#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"
#include "startup/module.h"

namespace custaddr {

inline constexpr std::string_view kReturnKey = "\r";

// Upper-cases "a".."z" and drops every character below code 33 (blanks and
// control characters, Enter included); everything else is kept.
std::string NormaliseInput(std::string_view answer);

// A line holding one blank: the screen idiom for an empty line.
void PrintBlankLine(Screen& screen);
// Zone separator, the text, line end: most lines start in column 15 this way.
void PrintZoneLine(Screen& screen, std::string_view text);
// Text from column 1, line end.
void PrintLine(Screen& screen, std::string_view text);

void ShowFileEmpty(Module& module);
void ShowTooLong(Module& module);

}  // namespace custaddr
