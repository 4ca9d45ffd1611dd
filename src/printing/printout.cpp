#include "printing/printout.h"

#include "console/screen_lines.h"
#include "run/steps.h"
#include "text/text.h"

namespace custaddr {

namespace {
// The page number is written from column 32, so its first digit stands in column 33.
constexpr int kFooterIndent = 31;
}  // namespace

void ShowPrinterSetUp(Module& module, int& pageCounter) {
  Screen& screen = module.screen();
  module.print.pageNumber = 0;
  pageCounter = 0;
  PrintLine(screen, "  *** SET PAPER, TURN ON PRINTER.  PRESS RETURN WHEN READY ***");
  screen.PrintText("    ");
  module.console.ReadLine();
  screen.ClearScreen();
}

void ShowAbortHint(Module& module) {
  if (!module.print.pausePerPage) {
    Screen& screen = module.screen();
    screen.ClearScreen();
    PrintZoneLine(screen, "Press  A  To Abort Print");
  }
  // Drawn before the printer starts, so a slow printer shows what is in force
  // (the cleared screen of a pausing printout, not the set-up prompt).
  module.console.ShowNow();
}

void PrintPageFooter(Module& module) {
  Printer& printer = module.printer;
  ++module.print.pageNumber;
  printer.PrinterText(Blanks(kFooterIndent));
  printer.PrinterNumber(module.print.pageNumber);
  printer.PrinterNewLine();
  PrintFormFeed(printer);
  printer.Flush();
}

void PrintFormFeed(Printer& printer) {
  printer.PrinterFormFeed();
  printer.PrinterNewLine();
}

void PrintBlankPrinterLine(Printer& printer) {
  printer.PrinterText(" ");
  printer.PrinterNewLine();
}

bool ChangePaperPause(Module& module) {
  Screen& screen = module.screen();
  PrintState& print = module.print;
  for (;;) {
    screen.ClearScreen();
    PrintBlankLine(screen);
    PrintZoneLine(screen, "***  CHANGE PAPER THEN PRESS RETURN TO CONTINUE ***");
    PrintZoneLine(screen, "Press A  To Abort     ");
    print.lastAbortKey = module.console.ReadKey();
    print.namesOnPage = 0;
    print.clientsOnPage = 0;
    if (IsAbortKey(print.lastAbortKey)) return false;
    // The pause text stays on the screen while the next page prints.
    if (print.lastAbortKey == "\r") return true;
  }
}

Next FinishPrintout(Module& module, PrintJob& job) {
  // The last lines print under the hint or the pause; the form feed follows
  // on a cleared screen, drawn at once since a slow printer may take a while yet.
  module.printer.Flush();
  module.screen().ClearScreen();
  module.console.ShowNow();
  PrintFormFeed(module.printer);
  job.End();
  return {Step::kPrintMenu};
}

Next AbortPrintout(Module& module, PrintJob& job) {
  // The print menu clears the screen after an abort anyway; cleared and drawn
  // now, the key shows at once while a slow printer takes the last lines.
  module.screen().ClearScreen();
  module.console.ShowNow();
  job.End();
  return {Step::kPrintMenu};
}

}  // namespace custaddr
