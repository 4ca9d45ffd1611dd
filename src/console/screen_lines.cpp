#include "console/screen_lines.h"

namespace custaddr {

void PrintBlankLine(Screen& screen) {
  screen.PrintText(" ");
  screen.PrintNewLine();
}

void PrintZoneLine(Screen& screen, std::string_view text) {
  screen.PrintZoneSeparator();
  screen.PrintText(text);
  screen.PrintNewLine();
}

void PrintLine(Screen& screen, std::string_view text) {
  screen.PrintText(text);
  screen.PrintNewLine();
}

namespace {
void ShowNotice(Screen& screen, std::string_view notice) {
  PrintBlankLine(screen);
  PrintZoneLine(screen, notice);
  PrintBlankLine(screen);
}
}  // namespace

void ShowTooLong(Screen& screen) { ShowNotice(screen, "*** TOO LONG ***"); }

void ShowFileEmpty(Screen& screen) { ShowNotice(screen, "*** FILE NOW EMPTY ***"); }

}  // namespace custaddr
