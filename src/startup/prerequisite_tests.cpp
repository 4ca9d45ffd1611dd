#include "startup/prerequisite_tests.h"

#include "console/input_helpers.h"
#include "records/existence_test.h"
#include "run/locations.h"
#include "startup/hand_over.h"
#include "text/dos_error.h"

namespace custaddr {

namespace {
// Any error of the open, whatever its number, means the file is not set up.
// On success the file stays open on handle 1 until the next step closes it.
bool FileOpens(Module& module, const std::string& name) {
  return !ReadingOpenError(module.clientFiles, handle::kAddress, name, true);
}

Next WaitAndHandOver(Module& module, std::string_view program) {
  module.console.ReadLine();
  module.screen().ClearScreen();
  return HandOver(module, program);
}
}  // namespace

std::optional<Next> CheckSubtotalsFile(Module& module) {
  module.location = location::kPrerequisiteTests;
  if (FileOpens(module, module.clientFiles.ClientFile(".TOT"))) return std::nullopt;

  Screen& screen = module.screen();
  const std::string& code = module.clientFiles.billingCodeName;
  PrintZoneLine(screen,
                "*** YOUR FILE OF SUBTOTALS '" + module.clientFiles.ClientFile(".TOT") + "' NOT FOUND! ***");
  PrintZoneLine(screen, "YOU MUST SET UP YOUR SUBTOTALS UNDER THIS ");
  PrintZoneLine(screen, "   " + code + "  BILLING CODE NAME");
  PrintZoneLine(screen, "BEFORE YOU CAN ENTER YOUR ADDRESSES UNDER THIS NAME.");
  PrintZoneLine(screen, "I WILL TAKE YOU TO THE SUBTOTAL MENU.  WHEN YOU GET");
  PrintZoneLine(screen, "THERE, PRESS  'S' TO SET UP YOUR SUBTOTALS");
  PrintZoneLine(screen, "UNDER THE BILLING CODE NAME: '" + code + "'");
  PrintBlankLine(screen);
  PrintZoneLine(screen, "  -----  PRESS RETURN NOW -----");
  return WaitAndHandOver(module, "SUMVOX");
}

std::optional<Next> CheckBillingCodesFile(Module& module) {
  module.location = location::kPrerequisiteTests;
  if (FileOpens(module, module.clientFiles.ClientFile("0.CDE"))) return std::nullopt;

  Screen& screen = module.screen();
  const std::string& code = module.clientFiles.billingCodeName;
  PrintZoneLine(screen,
                "*** YOUR " + module.clientFiles.DataFile(code) + " FILE OF BILLING CODES NOT FOUND! ***");
  PrintZoneLine(screen, "YOU MUST SET UP YOUR BILLING CODES & RATES UNDER THIS");
  PrintZoneLine(screen, "   " + code + "  BILLING CODE NAME");
  PrintZoneLine(screen, "BEFORE YOU CAN ENTER YOUR ADDRESSES UNDER THIS ");
  PrintZoneLine(screen, "   " + code + "  BILLING CODE NAME.");
  PrintZoneLine(screen, "I WILL TAKE YOU TO THE RATE SET UP MENU.  WHEN YOU GET THERE");
  PrintZoneLine(screen, "PRESS  'S' TO SET UP YOUR BILLING CODES AND RATES");
  PrintZoneLine(screen, "UNDER THE BILLING CODE NAME: '" + code + "'");
  PrintBlankLine(screen);
  PrintZoneLine(screen, "     -----  PRESS RETURN NOW -----");
  return WaitAndHandOver(module, "TARVOS");
}

}  // namespace custaddr
