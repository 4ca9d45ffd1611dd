#include "printing/print_menu.h"

#include <string>

#include "console/input_helpers.h"
#include "console/screen_lines.h"
#include "index/sort_name_index.h"
#include "printing/printout.h"
#include "run/locations.h"

namespace custaddr {

namespace {
void ShowChoices(Screen& screen) {
  PrintBlankLine(screen);
  PrintLine(screen, "  C  Print Addresses CONTINUOUSLY");
  PrintLine(screen, "  O  Print Addresses ONE Page At A Time");
  PrintLine(screen, "  B  Print BILLING Names Continuously");
  PrintLine(screen, "  P  Print Billing Names and PAUSE Between Pages");
  PrintBlankLine(screen);
  PrintLine(screen, "  RETURN  To Return to Previous Menu");
  screen.PrintText("    ");
}
}  // namespace

Next ShowPrintMenu(Module& module, bool again) {
  Screen& screen = module.screen();
  PrintState& print = module.print;
  module.location = location::kPrintMenu;
  if (!again && IsAbortKey(print.lastAbortKey)) screen.ClearScreen();

  print.pausePerPage = false;
  print.namesOnPage = 0;
  print.clientsOnPage = 0;
  print.linesOnPage = 0;
  print.pageNumber = 0;
  ShowChoices(screen);

  const std::string key = module.console.ReadKey();
  screen.ClearScreen();
  if (key == kReturnKey) {
    module.printMode = false;
    return {Step::kModuleMenu};
  }

  const std::string choice = NormaliseInput(key);
  PrintZoneLine(screen, choice);
  if (module.clientFiles.nameIndex.indexSortState == 'U')
    SortNameIndex(module.clientFiles.nameIndex, module.notices);

  if (choice == "C") return {Step::kLookUpPrompt};
  if (choice == "O") {
    print.pausePerPage = true;
    return {Step::kLookUpPrompt};
  }
  if (choice == "B") return {Step::kPrintBillingNames};
  if (choice == "P") {
    print.pausePerPage = true;
    return {Step::kPrintBillingNames};
  }
  return {Step::kPrintMenuAgain};
}

}  // namespace custaddr
