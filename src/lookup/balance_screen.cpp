#include "lookup/balance_screen.h"

#include <string>
#include <string_view>

#include "ageing/ageing_file.h"
#include "ageing/period_amounts.h"
#include "console/input_helpers.h"
#include "records/amount_rounding.h"
#include "records/key_file.h"
#include "run/locations.h"
#include "text/text.h"

namespace custaddr {

namespace {

constexpr std::string_view kAmountFormat = ": ######,.##";

void WriteAmountLine(Module& module, std::string_view text, double amount) {
  Screen& screen = module.screen();
  screen.PrintZoneSeparator();
  screen.PrintText(" ");
  screen.PrintText(text);
  screen.PrintText(module.periodDateLabel);
  screen.PrintText(FormatUsing(kAmountFormat, amount));
  screen.PrintNewLine();
}

void WriteBalanceScreen(Module& module) {
  Screen& screen = module.screen();
  const PeriodAmounts& amounts = module.periodAmounts;
  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintBlankLine(screen);
  screen.PrintZoneSeparator();
  screen.PrintText("Client: ");
  screen.PrintText(module.clientFiles.files.Field(handle::kKey, key_field::kBillingName));
  screen.PrintNewLine();
  PrintBlankLine(screen);
  WriteAmountLine(module, "1)    Bal. At Start Of Bill Ending ", amounts.startBalance);
  WriteAmountLine(module, "2)  - Total Credits On Bill Ending ", amounts.credits);
  WriteAmountLine(module, "3)  + Total Charges On Bill Ending ", amounts.charges);
  WriteAmountLine(module, "    = Total Due As Of Bill Ending  ", amounts.totalDue);
  PrintBlankLine(screen);
  PrintZoneLine(screen, "   1, 2 or 3 To Change");
  PrintZoneLine(screen, "   RETURN Or SPACE When Done");
  PrintBlankLine(screen);
  screen.PrintZoneSeparator();
  screen.PrintText(" ");
}

// One amount typed for line 1, 2 or 3; an empty line changes nothing.
void ChangeAmount(Module& module, char line) {
  Screen& screen = module.screen();
  screen.PrintZoneSeparator();
  screen.PrintText(std::string("New Amount For No. ") + line + "   $");
  const std::string typed = module.console.ReadLine();
  if (typed.empty()) return;

  const double value = TextToNumber(SqueezeBlanks(typed));
  PeriodAmounts& amounts = module.periodAmounts;
  if (line == '1') amounts.startBalance = RoundAmount(value);
  if (line == '2') amounts.credits = HeldCredits(value);
  if (line == '3') amounts.charges = value;
  amounts.ComputeTotalDue();
}

}  // namespace

void BalanceScreen(Module& module) {
  module.location = location::kBalanceScreen;
  for (;;) {
    // No bill-ending date set for the period: the label says so for the rest of the run.
    if (TextToNumber(module.periodDateLabel) < 1) module.periodDateLabel = "Start Up";
    WriteBalanceScreen(module);
    const std::string key = module.console.ReadKey();
    if (key == kReturnKey || key == " ") {
      StorePeriodAmounts(module.clientFiles, module.browse.currentKeyRecord,
                         module.browse.currentAgeingRecord, module.periodAmounts);
      module.screen().ClearScreen();
      return;
    }
    if (key == "1" || key == "2" || key == "3") ChangeAmount(module, key.front());
  }
}

}  // namespace custaddr
