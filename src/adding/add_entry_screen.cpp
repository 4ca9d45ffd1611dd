#include "adding/add_entry_screen.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "adding/commit_new_client.h"
#include "console/input_helpers.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "run/locations.h"
#include "text/text.h"

namespace custaddr {

namespace {

constexpr int kQuit = 0;
constexpr int kEntryCount = 8;
constexpr int kBalanceEntry = 7;
constexpr int kRateEntry = 8;
constexpr int kPromptRow = 16;
constexpr int kFieldColumn = 15;

// Entry lines 1 to 6: the label and the longest text the line takes.
struct TextEntry {
  std::string_view label;
  std::size_t maxLength;
};
constexpr std::array<TextEntry, 6> kTextEntries = {{
    {"Name:              1) ", kNameLineWidth},
    {"Address:           2) ", kAddressLineWidth},
    {"Address:           3) ", kAddressLineWidth},
    {"Address:           4) ", kAddressLineWidth},
    {"Address:           5) ", kAddressLineWidth},
    {"'RE' Line:         6) ", kReLineWidth},
}};
// The fourteen blanks bring the label to column 15; the amount field follows it.
constexpr std::string_view kBalanceLine = "              Previous Bal:      7) $$####,.##";
constexpr std::string_view kRateLabel = "Rate Variation:    8) ";

const TextEntry& TextEntryOf(int entryNo) { return kTextEntries.at(static_cast<std::size_t>(entryNo - 1)); }

// Entry 7 takes a text of any length behind a field as wide as an address line.
std::size_t ShadeWidth(int entryNo) {
  return entryNo == kBalanceEntry ? kAddressLineWidth : TextEntryOf(entryNo).maxLength;
}

// What lines 6 to 8 hold when the entry screen is first shown, for a new
// address and a copied one alike.
void StartKeyLines(AddState& add) {
  add.lineTexts.at(5) = " ";
  add.newKeyRecord.reLine = Blanks(kReLineWidth);
  add.openingBalance = 0;
  add.rateText = "0";
  add.newKeyRecord.rateVersion = "0";
}

void ShowAddEntryScreen(Module& module) {
  Screen& screen = module.screen();
  const AddState& add = module.addState;
  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintZoneLine(screen, "For Billing Name:  " + add.newBillingName);
  for (int entryNo = 1; entryNo <= 6; ++entryNo) {
    PrintZoneLine(screen, std::string(TextEntryOf(entryNo).label) + add.lineTexts.at(entryNo - 1));
  }
  PrintLine(screen, FormatUsing(kBalanceLine, add.openingBalance));
  PrintZoneLine(screen, std::string(kRateLabel) + add.rateText);
  PrintBlankLine(screen);
  PrintLine(screen, "      RETURN  For Each Entry Line In Order");
  PrintLine(screen, "      NUMBER  Of The Line You Want To Enter");
  PrintLine(screen, "        Q     Quit This Name -- Done Here");
  PrintBlankLine(screen);
}

// The entry to prompt, or kQuit. A key that chooses nothing is passed over
// below the keys already pressed; the screen is not drawn again.
int ChooseEntry(Module& module) {
  Screen& screen = module.screen();
  for (;;) {
    PrintBlankLine(screen);
    screen.PrintText("      ");
    const std::string key = module.console.ReadKey();
    if (key == kReturnKey) return module.addState.lastEntryNo % kEntryCount + 1;
    const std::string choice = NormaliseInput(key);
    if (choice == "Q") return kQuit;
    const int entryNo = RoundToInt(TextToNumber(choice));
    if (entryNo >= 1 && entryNo <= kEntryCount) return entryNo;
  }
}

// Entry 8 is one key with a character: its numeric value, so any key but a digit gives " 0".
void ReadRateVersion(Module& module) {
  Screen& screen = module.screen();
  AddState& add = module.addState;
  screen.MoveCursor(kPromptRow + 1, kFieldColumn);
  screen.SetCursorVisible(true);
  screen.SetCursorShape(0, 7);
  const std::string key = module.console.ReadCharacterKey();
  add.rateText = NumberToText(RoundToInt(TextToNumber(key)));
  add.newKeyRecord.rateVersion = add.rateText.substr(add.rateText.size() - 1);
}

// A name line that begins with the removal marker would free the record for
// the next client to overwrite: it is refused as a line too long is.
bool Fits(int entryNo, std::string_view text) {
  if (entryNo == address_field::kName && MarksRemovedAddress(text)) return false;
  return text.size() <= TextEntryOf(entryNo).maxLength;
}

void StoreTextEntry(AddState& add, int entryNo, const std::string& text) {
  add.lineTexts.at(entryNo - 1) = text;
  if (entryNo == 6) {
    add.newKeyRecord.reLine = text;
    return;
  }
  add.newAddress.Line(entryNo) = text;
}

// Prompts the entry until it is answered: a text too long for its line is
// refused below the input and asked for again.
void PromptEntry(Module& module, int entryNo) {
  Screen& screen = module.screen();
  AddState& add = module.addState;
  for (;;) {
    add.lastEntryNo = entryNo;
    screen.MoveCursor(kPromptRow, kFieldColumn);
    screen.PrintText("What's The Entry For No.");
    screen.PrintNumber(entryNo);
    screen.PrintNewLine();
    if (entryNo == kRateEntry) {
      ReadRateVersion(module);
      return;
    }
    PrintZoneLine(screen, Repeat(static_cast<int>(ShadeWidth(entryNo)), kLightShade));
    screen.MoveCursor(screen.CursorRow() - 1, kFieldColumn);
    const std::string text = module.console.ReadLine();
    if (text.empty()) return;
    if (entryNo == kBalanceEntry) {
      add.openingBalance = TextToNumber(text);
      return;
    }
    if (Fits(entryNo, text)) {
      StoreTextEntry(add, entryNo, text);
      return;
    }
    ShowTooLong(screen);
  }
}

}  // namespace

Next AddEntryScreen(Module& module) {
  module.location = location::kAddEntryScreen;
  AddState& add = module.addState;
  StartKeyLines(add);
  for (;;) {
    ShowAddEntryScreen(module);
    int entryNo = 1;
    if (add.firstEntry) {
      add.firstEntry = false;
    } else {
      entryNo = ChooseEntry(module);
    }
    if (entryNo == kQuit) break;
    PromptEntry(module, entryNo);
  }
  module.screen().ClearScreen();
  add.lastEntryNo = 0;
  CommitNewClient(module);
  return {Step::kAddBillingNames};
}

}  // namespace custaddr
