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

}  // namespace custaddr
