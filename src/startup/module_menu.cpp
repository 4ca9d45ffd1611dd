#include "startup/module_menu.h"

#include "console/input_helpers.h"
#include "index/key_file_rewrite.h"
#include "index/sort_name_index.h"
#include "run/locations.h"
#include "startup/hand_over.h"

namespace custaddr {

namespace {
void LeaveModule(Module& module) {
  module.location = location::kLeavingModule;
  SortNameIndex(module.clientFiles.nameIndex, module.notices);
  RewriteKeyFile(module.clientFiles, module.notices);
}
}  // namespace

Next ModuleMenu(Module& module) {
  Screen& screen = module.screen();
  module.location = location::kModuleMenu;
  module.printMode = false;
  // An address copy that ended elsewhere than at its question must not send
  // the next look-up there.
  module.addressCopyFlag = false;

  PrintBlankLine(screen);
  PrintZoneLine(screen, "A  ADD New Names & Addresses");
  PrintZoneLine(screen, "L  LOOK At/Change/Delete Addresses");
  PrintZoneLine(screen, "P  PRINT Addresses");
  PrintBlankLine(screen);
  PrintZoneLine(screen, "M  MAIN MENU");
  PrintZoneLine(screen, "X  EXIT To The Operating System");
  PrintBlankLine(screen);
  screen.PrintZoneSeparator();
  screen.PrintText(" ");

  const std::string key = module.console.ReadKey();
  screen.ClearScreen();
  if (key == kReturnKey) return {Step::kModuleMenu};

  const std::string choice = NormaliseInput(key);
  if (choice == "X") {
    LeaveModule(module);
    return {Step::kExit};
  }
  if (choice == "M") {
    LeaveModule(module);
    module.location = location::kChain;
    return HandOver(module, "ZENTRA");
  }
  if (choice == "A") return {Step::kAddBillingNames};
  if (choice == "L") return {Step::kLookUpPrompt};
  if (choice == "P") {
    module.printMode = true;
    return {Step::kPrintMenu};
  }
  return {Step::kModuleMenu};
}

}  // namespace custaddr
