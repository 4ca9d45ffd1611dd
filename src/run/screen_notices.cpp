#include "run/screen_notices.h"

#include "console/screen_lines.h"

namespace custaddr {

void ScreenNotices::Begin(LongOperation operation) {
  Screen& screen = console_.screen();
  switch (operation) {
    case LongOperation::kCompaction:
      screen.ClearScreen();
      PrintBlankLine(screen);
      PrintLine(screen, "    --- YOUR AGEING FILE NEEDS TO BE COMPACTED ---");
      PrintZoneLine(screen, "PLEASE WAIT");
      break;
    case LongOperation::kRebuild:
      PrintZoneLine(screen, "Please Wait -- Housekeeping");
      break;
    case LongOperation::kSort:
      PrintZoneLine(screen, " --- SORTING ---");
      break;
    case LongOperation::kRewrite:
      PrintBlankLine(screen);
      PrintZoneLine(screen, " --- NOW WRITING SORTED FILE TO DISK ---");
      PrintZoneLine(screen, "--- THIS MAY TAKE A WHILE, PLEASE WAIT ---");
      break;
  }
  console_.ShowNow();
}

void ScreenNotices::Progress(LongOperation operation) {
  Screen& screen = console_.screen();
  if (operation == LongOperation::kCompaction) screen.PrintText(" -");
  if (operation == LongOperation::kRebuild) screen.PrintText(" - ");
}

void ScreenNotices::End(LongOperation operation) {
  Screen& screen = console_.screen();
  switch (operation) {
    case LongOperation::kCompaction:
      screen.ClearScreen();
      PrintBlankLine(screen);
      PrintZoneLine(screen, "--- NEW FILE WRITTEN ---");
      break;
    case LongOperation::kRebuild:
      PrintBlankLine(screen);
      break;
    case LongOperation::kSort:
      screen.ClearScreen();
      break;
    case LongOperation::kRewrite:
      screen.ClearScreen();
      PrintBlankLine(screen);
      PrintZoneLine(screen, " --- NEW FILE WRITTEN ---");
      break;
  }
}

}  // namespace custaddr
