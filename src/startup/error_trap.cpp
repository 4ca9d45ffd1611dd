#include "startup/error_trap.h"

#include <string>

#include "console/input_helpers.h"
#include "run/locations.h"
#include "startup/hand_over.h"

namespace custaddr {

Next ErrorTrap(Module& module, int errorNumber, int errorLocation, std::string_view cause) {
  module.errorLog.Append(
      {module.clientFiles.billingCodeName, errorNumber, errorLocation, std::string(cause)});
  Screen& screen = module.screen();
  // The trap's own location: a failure below (ZENTRA missing) then ends in the
  // general error line instead of coming back here for ever.
  module.location = location::kErrorTrap;
  screen.ClearScreen();

  if (errorLocation == location::kConfiguration) {
    PrintLine(screen, "  *** I CAN'T FIND YOUR DESIGNATION OF YOUR DATA DRIVE ***");
    PrintLine(screen, "      I AM RETURNING YOU TO THE MAIN MENU.");
    return HandOver(module, "ZENTRA");
  }

  screen.PrintZoneSeparator();
  screen.PrintText("*** ERROR NO. ");
  screen.PrintNumber(errorNumber);
  screen.PrintText(" AT LINE NO. ");
  screen.PrintNumber(errorLocation);
  screen.PrintText(" ***");
  screen.PrintNewLine();
  return {Step::kOpeningKeyLines};
}

}  // namespace custaddr
