#include "startup/billing_code_entry.h"

#include <string_view>

#include "console/input_helpers.h"
#include "records/billing_code_name.h"
#include "records/existence_test.h"
#include "run/locations.h"
#include "startup/client_files_opening.h"
#include "startup/prerequisite_tests.h"
#include "text/text.h"

namespace custaddr {

namespace {
constexpr int kFieldColumn = 39;

// The message of a refused character.
std::string_view Refusal(CodeNameFault fault) {
  switch (fault) {
    case CodeNameFault::kBlank:
      return "*** NO SPACES ***";
    case CodeNameFault::kBackslash:
      return "*** NO BACKSLASHES ***";
    case CodeNameFault::kPeriod:
      return "*** NO PERIODS ***";
    case CodeNameFault::kComma:
      return "*** NO COMMAS ***";
    case CodeNameFault::kSlash:
      return "*** NO SLASHES ***";
    case CodeNameFault::kColon:
      return "*** NO COLONS ***";
    case CodeNameFault::kEmpty:
    case CodeNameFault::kTooLong:
      break;
  }
  return {};
}

// Shows the first failed check's message; false when the answer passes. The
// empty answer is taken before.
bool RefuseAnswer(Module& module, std::string_view answer) {
  const std::optional<CodeNameFault> fault = CheckBillingCodeName(answer);
  if (!fault) return false;
  Screen& screen = module.screen();
  screen.ClearScreen();
  if (*fault == CodeNameFault::kTooLong) {
    ShowTooLong(screen);
    return true;
  }
  PrintZoneLine(screen, Refusal(*fault));
  PrintBlankLine(screen);
  return true;
}
}  // namespace

Next BillingCodePrompt(Module& module, bool fromBeginning) {
  Screen& screen = module.screen();
  module.location = location::kBillingCodePrompt;
  if (fromBeginning) {
    PrintBlankLine(screen);
    PrintBlankLine(screen);
  }
  screen.PrintZoneSeparator();
  screen.PrintText("Billing Code File Name: ");
  screen.PrintText(Repeat(static_cast<int>(kBillingCodeNameLength), kLightShade));
  screen.PrintNewLine();
  screen.MoveCursor(screen.CursorRow() - 1, kFieldColumn);

  std::string answer = module.console.ReadLine();
  if (answer.empty()) {
    screen.ClearScreen();
    return {Step::kOpeningKeyLines};
  }
  if (RefuseAnswer(module, answer)) return {Step::kBillingCodePromptLine};

  answer = NormaliseInput(answer);
  PrintZoneLine(screen, "--- WAIT ---");
  module.clientFiles.billingCodeName = answer;

  module.location = location::kPrerequisiteTests;
  RequireDataDriveReady(module.clientFiles);
  if (auto handOver = CheckSubtotalsFile(module)) return *handOver;
  if (auto handOver = CheckBillingCodesFile(module)) return *handOver;
  return {Step::kOpenClientFiles};
}

}  // namespace custaddr
