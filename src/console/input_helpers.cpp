#include "console/input_helpers.h"

#include "text/text.h"

namespace custaddr {

namespace {
void ShowNotice(Screen& screen, std::string_view notice) {
  PrintBlankLine(screen);
  PrintZoneLine(screen, notice);
  PrintBlankLine(screen);
}
}  // namespace

void ShowFileEmpty(Screen& screen) { ShowNotice(screen, "*** FILE NOW EMPTY ***"); }

void ShowTooLong(Screen& screen) { ShowNotice(screen, "*** TOO LONG ***"); }

void ShowEntryNotFound(Screen& screen) {
  screen.ClearScreen();
  ShowNotice(screen, "*** THIS ENTRY NOT FOUND ***");
}

}  // namespace custaddr
