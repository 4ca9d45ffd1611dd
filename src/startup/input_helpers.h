#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/screen_lines.h"
#include "run/module.h"

namespace custaddr {

inline constexpr std::string_view kReturnKey = "\r";

// Upper-cases "a".."z" and drops every character below code 33 (blanks and
// control characters, Enter included); everything else is kept.
std::string NormaliseInput(std::string_view answer);

void ShowFileEmpty(Module& module);
void ShowTooLong(Module& module);

}  // namespace custaddr
