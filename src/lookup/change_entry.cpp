#include "lookup/change_entry.h"

#include <string>
#include <string_view>

#include "console/input_helpers.h"
#include "index/name_search.h"
#include "lookup/balance_screen.h"
#include "records/address_file.h"
#include "records/billing_name.h"
#include "records/key_file.h"
#include "records/name_index.h"
#include "run/entry_lines.h"
#include "run/locations.h"
#include "text/text.h"

namespace custaddr {

namespace {

// The billing name's guide is as long as an address line, though only 12 characters are taken.
constexpr int kBillingNameGuide = 25;
constexpr int kGuideColumn = 15;

// Where a typed line goes: lines 1..5 the address record's fields, 6 and 7 the key record's.
struct LineField {
  int fileHandle;
  int fieldNo;
  std::size_t width;
};

LineField FieldOfLine(int line) {
  if (line == entry_line::kBillingName)
    return {handle::kKey, key_field::kBillingName, FieldWidth(kKeyLayout, key_field::kBillingName)};
  if (line == entry_line::kReLine)
    return {handle::kKey, key_field::kReLine, FieldWidth(kKeyLayout, key_field::kReLine)};
  return {handle::kAddress, line, FieldWidth(kAddressLayout, line)};
}

void AskForLine(Screen& screen, int line) {
  screen.PrintZoneSeparator();
  screen.PrintText("What's The New Entry For #");
  screen.PrintNumber(line);
  screen.PrintText("?");
  screen.PrintNewLine();
}

// The guide, then the line typed over it.
std::string ReadOverGuide(Module& module, int guideLength) {
  Screen& screen = module.screen();
  screen.PrintZoneSeparator();
  screen.PrintText(std::string(static_cast<std::size_t>(guideLength), kLightShade));
  screen.PrintNewLine();
  screen.MoveCursor(screen.CursorRow() - 1, kGuideColumn);
  return module.console.ReadLine();
}

// Line 9: one key; a digit is stored as it is, any other key with a character as "0".
Next ChangeRateVersion(Module& module) {
  Screen& screen = module.screen();
  screen.PrintZoneSeparator();
  screen.PrintText(" ");
  const std::string key = module.console.ReadCharacterKey();
  const std::string digits = NumberToText(RoundToInt(TextToNumber(key)));
  screen.ClearScreen();
  module.clientFiles.files.SetField(handle::kKey, key_field::kRateVersion, digits.substr(digits.size() - 1));
  module.clientFiles.files.WriteRecord(handle::kKey, module.browse.currentKeyRecord);
  module.clientFiles.files.Sync(handle::kKey);  // one record of one file: no order to keep
  return {Step::kReloadEntry};
}

// After a search the entry being changed may stand elsewhere; the browse stays on it.
void FollowCurrentKeyRecord(Module& module) {
  const NameIndex& index = module.clientFiles.nameIndex;
  for (int position = 1; position <= index.indexSize; ++position) {
    if (index[position].indexRecordNo != module.browse.currentKeyRecord) continue;
    module.browse.currentPosition = position;
    return;
  }
}

// Line 6: the new name must not be in the index, the entry's own name included.
Next ChangeBillingName(Module& module, std::string_view typed) {
  Screen& screen = module.screen();
  FileTable& files = module.clientFiles.files;
  const int keyRecordNo = module.browse.currentKeyRecord;
  const std::string name = NormalisedBillingName(typed);
  if (MarksRemovedName(name) ||
      FindBillingName(module.clientFiles.nameIndex, module.browse.currentPosition, module.notices, name)) {
    screen.ClearScreen();
    PrintBlankLine(screen);
    PrintLine(screen, "  *** THIS NAME EXISTS ***");
    FollowCurrentKeyRecord(module);
    return {Step::kRepaintEntry};
  }

  // The unsorted mark lasts before the new name does: a name out of order
  // never stands under the sorted mark, which the opening takes for a file
  // in name order.
  MarkKeyFileUnsorted(module.clientFiles);
  files.Sync(handle::kKey);
  files.ReadRecord(handle::kKey, keyRecordNo);
  files.SetField(handle::kKey, key_field::kBillingName, name);
  files.WriteRecord(handle::kKey, keyRecordNo);
  files.Sync(handle::kKey);
  FollowCurrentKeyRecord(module);
  module.clientFiles.nameIndex[module.browse.currentPosition].indexName = name;
  return {Step::kRepaintEntry};
}

Next StoreLine(Module& module, int line, const std::string& text) {
  FileTable& files = module.clientFiles.files;
  BrowseState& browse = module.browse;
  if (line == entry_line::kBillingName) return ChangeBillingName(module, text);
  const LineField target = FieldOfLine(line);

  files.SetField(target.fileHandle, target.fieldNo, text);
  const std::string stored = files.Field(target.fileHandle, target.fieldNo);
  // Each line is one record of one file: no order to keep.
  if (line == entry_line::kReLine) {
    files.WriteRecord(handle::kKey, browse.currentKeyRecord);
    files.Sync(handle::kKey);
    browse.shownReLine = stored;
    return {Step::kReloadEntry};
  }
  if (line == address_field::kName) {
    browse.shownNameLine = stored;
  } else {
    browse.shownAddressLines[static_cast<std::size_t>(line - address_field::kAddress1)] = stored;
  }
  files.WriteRecord(handle::kAddress, browse.currentAddressRecord);
  files.Sync(handle::kAddress);
  module.screen().ClearScreen();
  return {Step::kReloadEntry};
}

}  // namespace

Next ChangeEntryDialogue(Module& module, int line) {
  Screen& screen = module.screen();
  module.location = location::kChangeEntry;
  if (line == entry_line::kBalance) {
    BalanceScreen(module);
    return {Step::kReloadEntry};
  }
  if (line == entry_line::kRateVersion) {
    AskForLine(screen, line);
    return ChangeRateVersion(module);
  }
  const std::size_t width = FieldOfLine(line).width;
  const int guideLength = line == entry_line::kBillingName ? kBillingNameGuide : static_cast<int>(width);
  for (;;) {
    AskForLine(screen, line);
    const std::string text = ReadOverGuide(module, guideLength);
    if (text.empty()) {
      screen.ClearScreen();
      return {Step::kRepaintEntry};
    }
    // The text as typed, before any normalisation, must fit the field. A name
    // line that begins with the removal marker would free the record for the
    // next client to overwrite: it is refused as a line too long is.
    const bool marksRemoval = line == address_field::kName && MarksRemovedAddress(text);
    if (text.size() <= width && !marksRemoval) {
      screen.ClearScreen();
      return StoreLine(module, line, text);
    }
    ShowTooLong(screen);
  }
}

}  // namespace custaddr
