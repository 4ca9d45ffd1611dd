#include "startup/opening_screen.h"

#include "console/input_helpers.h"
#include "run/locations.h"
#include "startup/hand_over.h"

namespace custaddr {

Next OpeningScreen(Module& module, bool fromKeyLines) {
  Screen& screen = module.screen();
  module.location = location::kOpeningScreen;
  if (!fromKeyLines) {
    PrintBlankLine(screen);
    PrintZoneLine(screen, "   CUSTOMER ADDRESS MODULE");
  }
  PrintBlankLine(screen);
  PrintZoneLine(screen, "   M  MAIN Menu");
  PrintZoneLine(screen, "   X  EXIT To The Operating System");
  PrintBlankLine(screen);
  PrintZoneLine(screen, "   RETURN  To Continue");
  module.startChoice = StartChoice::kNothingHandedOver;
  screen.PrintZoneSeparator();
  screen.PrintText(" ");

  const std::string key = module.console.ReadKey();
  screen.ClearScreen();
  if (key == kReturnKey) return {Step::kBillingCodePrompt};

  const std::string choice = NormaliseInput(key);
  if (choice == "M") {
    screen.ClearScreen();
    return HandOver(module, "ZENTRA");
  }
  if (choice == "X") {
    screen.ClearScreen();
    return {Step::kExit};
  }
  return {Step::kOpeningScreen};
}

}  // namespace custaddr
