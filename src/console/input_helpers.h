#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/screen_lines.h"
#include "text/text.h"

namespace custaddr {

inline constexpr std::string_view kReturnKey = "\r";
// The light shade (CP437 176) of a prompt's guide: it shows how much may be typed.
inline constexpr char kLightShade = '\xB0';

// The notices every dialogue shares; neither clears the screen nor waits.
void ShowFileEmpty(Screen& screen);
void ShowTooLong(Screen& screen);
// "*** THIS ENTRY NOT FOUND ***" on a cleared screen; does not wait.
void ShowEntryNotFound(Screen& screen);

}  // namespace custaddr
