#include "startup/billing_code_entry.h"

#include <array>
#include <string_view>

#include "console/input_helpers.h"
#include "run/locations.h"
#include "startup/client_files_opening.h"
#include "startup/prerequisite_tests.h"
#include "text/text.h"

namespace custaddr {

namespace {
constexpr std::size_t kMaxCodeNameLength = 7;
constexpr int kFieldColumn = 39;

struct RefusedCharacter {
  char character;
  std::string_view message;
};

// Characters that would break the file names built from the code name, in the
// order of the checks: the first that fails is the one the operator sees.
constexpr std::array<RefusedCharacter, 6> kRefused{{
    {' ', "*** NO SPACES ***"},
    {'\\', "*** NO BACKSLASHES ***"},
    {'.', "*** NO PERIODS ***"},
    {',', "*** NO COMMAS ***"},
    {'/', "*** NO SLASHES ***"},
    {':', "*** NO COLONS ***"},
}};

// Shows the first failed check's message; false when the answer passes.
bool RefuseAnswer(Module& module, std::string_view answer) {
  Screen& screen = module.screen();
  if (answer.size() > kMaxCodeNameLength) {
    screen.ClearScreen();
    ShowTooLong(module.screen());
    return true;
  }
  for (const auto& refused : kRefused) {
    if (answer.find(refused.character) == std::string_view::npos) continue;
    screen.ClearScreen();
    PrintZoneLine(screen, refused.message);
    PrintBlankLine(screen);
    return true;
  }
  return false;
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
  screen.PrintText(Repeat(static_cast<int>(kMaxCodeNameLength), kLightShade));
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
  RequireDataDriveReady(module);
  if (auto handOver = CheckSubtotalsFile(module)) return *handOver;
  if (auto handOver = CheckBillingCodesFile(module)) return *handOver;
  return {Step::kOpenClientFiles};
}

}  // namespace custaddr
