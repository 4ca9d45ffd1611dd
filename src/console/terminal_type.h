#pragma once

namespace custaddr {

// Refuses, with std::runtime_error naming the reason and the setting to
// change, a terminal type that has no description (TERM unset or unknown) or
// that cannot place the cursor (TERM=dumb). Curses starts on the latter and
// then draws nothing while the keys still act. `terminalType` nullptr: TERM.
void RequireCursorAddressing(const char* terminalType, int outputDescriptor);

}  // namespace custaddr
