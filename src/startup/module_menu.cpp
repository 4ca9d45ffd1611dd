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
  module.rewriteOnExit = true;
  SortNameIndex(module);
  RewriteKeyFile(module);
}
}  // namespace

Next ModuleMenu(Module& module) {
  Screen& screen = module.screen();
  module.location = location::kModuleMenu;
  module.printMode = false;
  // A rewrite left pending by a failed exit waits for the next exit: run by
  // the sort of a dialogue, it would close the files that dialogue still needs.
  module.rewriteOnExit = false;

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
  if (choice == "L") return {Step::kLookUpPrompt};
  // A and P lead to dialogues that are not reachable yet.
  return {Step::kModuleMenu};
}

}  // namespace custaddr
