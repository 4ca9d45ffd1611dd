#include "lookup/lookup_dialogue.h"

#include <string>

#include "console/input_helpers.h"
#include "index/name_search.h"
#include "index/sort_name_index.h"
#include "records/billing_name.h"
#include "run/locations.h"

namespace custaddr {

namespace {
constexpr int kPromptColumn = 20;
constexpr std::string_view kFirstNameAnswer = "/";
}  // namespace

Next LookUpDialogue(Module& module) {
  Screen& screen = module.screen();
  module.location = location::kLookUpPrompt;
  screen.MoveCursor(7, kPromptColumn);
  screen.SetCursorVisible(false);
  PrintLine(screen, "/    To Start At First Name In List");
  screen.MoveCursor(9, kPromptColumn);
  PrintLine(screen, "NAME To Look For Or Print");
  PrintBlankLine(screen);
  screen.MoveCursor(11, kPromptColumn);
  screen.SetCursorVisible(true);
  screen.SetCursorShape(0, 7);
  module.answer = module.console.ReadLine();
  screen.ClearScreen();

  if (module.answer.empty()) return {Step::kModuleMenu};
  if (module.answer == kFirstNameAnswer) {
    if (module.clientFiles.nameIndex.Unsorted()) SortNameIndex(module.clientFiles.nameIndex, module.notices);
    module.browse.currentPosition = 1;
    return {Step::kShowEntry};
  }
  return LookUpName(module);
}

Next LookUpName(Module& module) {
  module.location = location::kLookUpName;
  if (BillingNameTooLong(module.answer)) {
    // The prompt is written below the message: the screen is not cleared again.
    ShowTooLong(module.screen());
    return {Step::kLookUpPrompt};
  }
  module.answer = NormaliseInput(module.answer);
  if (!FindBillingName(module.clientFiles.nameIndex, module.browse.currentPosition, module.notices,
                       module.answer)) {
    ShowEntryNotFound(module.screen());
    return {Step::kLookUpPrompt};
  }
  return {Step::kShowEntry};
}

}  // namespace custaddr
