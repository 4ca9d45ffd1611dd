#include "console/terminal_type.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace custaddr {

namespace {
// On a line of its own, so an 80-column terminal does not break it.
constexpr const char* kSetTerm = ";\nset TERM to the type of the terminal, e.g. TERM=xterm-256color";

std::string Quoted(const char* terminalType) { return std::string("\"") + terminalType + "\""; }

// True when the description has the cursor addressing string. Reads the
// description without starting curses and drops it again.
bool PlacesCursor(const char* terminalType, int outputDescriptor) {
  int found = 0;
  if (setupterm(terminalType, outputDescriptor, &found) != OK) {
    // A hard-copy terminal is found but refused.
    if (found == 1) return false;
    throw std::runtime_error("the terminal type " + Quoted(terminalType) + " (TERM) is unknown" + kSetTerm);
  }
  const char* cursorAddress = tigetstr("cup");
  const bool places = cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return places;
}
}  // namespace

void RequireCursorAddressing(const char* terminalType, int outputDescriptor) {
  if (terminalType == nullptr) terminalType = std::getenv("TERM");
  if (terminalType == nullptr || *terminalType == '\0')
    throw std::runtime_error(std::string("TERM is not set") + kSetTerm);
  if (PlacesCursor(terminalType, outputDescriptor)) return;
  throw std::runtime_error("the terminal type " + Quoted(terminalType) + " (TERM) cannot place the cursor" +
                           kSetTerm);
}

}  // namespace custaddr
