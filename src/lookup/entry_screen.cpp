#include "lookup/entry_screen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "ageing/period_amounts.h"
#include "console/input_helpers.h"
#include "index/relocation.h"
#include "lookup/removal.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "run/entry_lines.h"
#include "run/locations.h"
#include "text/text.h"

namespace custaddr {

namespace {

constexpr std::string_view kBalanceLine = "  Present Bal   8) $$####,.##";

constexpr std::string_view kKeyMenu[] = {
    "   NUMBER   Of Line To Change, or",
    " ",
    "   SPACE   NEXT Address In Order",
    "     P     PREVIOUS Address",
    "     L     LOOK At Another Billing Name",
    "     D     DELETE Only This One Billing Name (But Not The Address) or",
    "     E     ERASE This Billing Name & Address AND",
    "           ERASE All Other Billing Names Using This Address, or",
    "   RETURN  RETURNS To The Previous Menu",
};

bool IsLive(const NameIndexEntry& entry) {
  return entry.indexRecordNo >= 2 && entry.indexName != kRemovalMarker;
}

// Removed entries stand where the sort puts the marker: before every name
// beginning with "}", "~" or a letter of the upper half (É, Ü, é). The browse
// passes over them; 0 when no live entry is left that way.
int LiveEntryFrom(const NameIndex& index, int position) {
  for (int at = position; at >= 1 && at <= index.indexSize; ++at) {
    if (IsLive(index[at])) return at;
  }
  return 0;
}

int LiveEntryBefore(const NameIndex& index, int position) {
  for (int at = std::min(position, index.indexSize); at >= 1; --at) {
    if (IsLive(index[at])) return at;
  }
  return 0;
}

bool IsDamagedAddress(int addressRecordNo) { return !IsAddressRecordNo(addressRecordNo); }

void CopyAddressRecord(Module& module) {
  const AddressRecordFields address = DecodeAddressRecord(module.clientFiles.files.Buffer(handle::kAddress));
  BrowseState& browse = module.browse;
  browse.shownNameLine = address.name;
  for (std::size_t line = 0; line < address.lines.size(); ++line)
    browse.shownAddressLines[line] = address.lines[line];
}

void WriteAddressLines(Module& module) {
  Screen& screen = module.screen();
  const BrowseState& browse = module.browse;
  PrintLine(screen, std::string(EntryLabel(entry_line::kName)) + browse.shownNameLine);
  for (std::size_t line = 0; line < 4; ++line) {
    PrintLine(screen, std::string(EntryLabel(entry_line::kAddress1 + static_cast<int>(line))) +
                          browse.shownAddressLines[line]);
  }
}

// Line 8 shows the amounts ReloadEntry loaded for this client.
void WriteRestOfEntry(Module& module) {
  Screen& screen = module.screen();
  PrintLine(screen, std::string(EntryLabel(entry_line::kBillingName)) +
                        module.clientFiles.files.Field(handle::kKey, key_field::kBillingName));
  PrintLine(screen, std::string(EntryLabel(entry_line::kReLine)) + module.browse.shownReLine);
  PrintLine(screen, FormatUsing(kBalanceLine, module.periodAmounts.totalDue));
  PrintLine(screen, std::string(EntryLabel(entry_line::kRateVersion)) + module.browse.shownRateVersion);
  PrintBlankLine(screen);
  for (const std::string_view line : kKeyMenu) PrintLine(screen, line);
  PrintBlankLine(screen);
}

// SPACE: the next entry in name order.
Next NextEntry(Module& module) {
  BrowseState& browse = module.browse;
  if (module.clientFiles.nameIndex.Unsorted())
    ResortAndRelocate(module.clientFiles, module.browse.currentPosition, module.notices);
  ++browse.currentPosition;
  if (browse.currentPosition > module.clientFiles.nameIndex.indexSize) return {Step::kCompleteBrowse};
  module.screen().ClearScreen();
  return {Step::kShowEntry};
}

// P: the live entry before, or from the first one the last live entry of the
// last completed pass (of the whole index before any pass has completed).
Next PreviousEntry(Module& module) {
  BrowseState& browse = module.browse;
  const NameIndex& index = module.clientFiles.nameIndex;
  module.screen().ClearScreen();
  if (index.Unsorted()) ResortAndRelocate(module.clientFiles, module.browse.currentPosition, module.notices);
  int previous = LiveEntryBefore(index, browse.currentPosition - 1);
  if (previous == 0) {
    if (browse.lastShownPosition < 1) browse.lastShownPosition = index.indexSize;
    previous = LiveEntryBefore(index, browse.lastShownPosition);
  }
  browse.currentPosition = previous != 0 ? previous : browse.lastShownPosition;
  return {Step::kShowEntry};
}

Next EntryKeys(Module& module) {
  Screen& screen = module.screen();
  module.location = location::kEntryKeys;
  for (;;) {
    screen.PrintText("  ");
    const std::string key = module.console.ReadKey();
    if (key == " ") return NextEntry(module);
    if (key == kReturnKey) {
      screen.ClearScreen();
      return {Step::kModuleMenu};
    }
    const double line = TextToNumber(key);
    if (line >= 1 && line <= 9) return {Step::kChangeEntry, RoundToInt(line)};

    const std::string choice = NormaliseInput(key);
    if (choice == "L") {
      screen.ClearScreen();
      return {Step::kLookUpPrompt};
    }
    if (choice == "P") return PreviousEntry(module);
    if (choice == "D") return {Step::kDeleteBillingName};
    if (choice == "E") return {Step::kEraseAddress};
  }
}

}  // namespace

Next ShowEntry(Module& module) {
  module.location = location::kShowEntry;
  const NameIndex& index = module.clientFiles.nameIndex;
  BrowseState& browse = module.browse;
  const int live = LiveEntryFrom(index, browse.currentPosition);
  if (browse.currentPosition == 1 && live == 0) {
    ShowFileEmpty(module.screen());
    return {Step::kModuleMenu};
  }
  if (live == 0) return {Step::kCompleteBrowse};
  browse.currentPosition = live;
  browse.currentKeyRecord = index[live].indexRecordNo;
  return ReloadEntry(module);
}

Next ReloadEntry(Module& module) {
  module.location = location::kShowEntry;
  FileTable& files = module.clientFiles.files;
  BrowseState& browse = module.browse;
  files.ReadRecord(handle::kKey, browse.currentKeyRecord);
  const KeyRecordFields record = DecodeKeyRecord(files.Buffer(handle::kKey));
  browse.shownReLine = record.reLine;
  browse.shownRateVersion = record.rateVersion;
  browse.currentAgeingRecord = record.ageingRecordNo;
  LoadPeriodAmounts(module.clientFiles, module.browse.currentKeyRecord, module.browse.currentAgeingRecord,
                    module.periodAmounts);

  browse.currentAddressRecord = record.addressRecordNo;
  if (IsDamagedAddress(browse.currentAddressRecord)) {
    RemoveDamagedEntry(module);
    ++browse.currentPosition;
    if (browse.currentPosition > module.clientFiles.nameIndex.indexSize) return {Step::kCompleteBrowse};
    return {Step::kShowEntry};
  }

  files.ReadRecord(handle::kAddress, browse.currentAddressRecord);
  // The address printout starts with this client, read into both buffers; nothing is shown.
  if (module.printMode) return {Step::kPrintAddresses};
  CopyAddressRecord(module);
  return RepaintEntry(module);
}

Next RepaintEntry(Module& module) {
  module.location = location::kShowEntry;
  WriteAddressLines(module);
  if (module.addressCopyFlag) {
    // The adding dialogue asks below these lines whether to share the address.
    module.addressCopyFlag = false;
    return {Step::kAskAddressCopy};
  }
  WriteRestOfEntry(module);
  return EntryKeys(module);
}

Next CompleteBrowse(Module& module) {
  Screen& screen = module.screen();
  BrowseState& browse = module.browse;
  module.location = location::kCompleteBrowse;
  browse.lastShownPosition = browse.currentPosition - 1;
  screen.ClearScreen();
  PrintZoneLine(screen, "*** FILE DISPLAY COMPLETED ***");
  PrintBlankLine(screen);
  browse.currentPosition = 1;
  return {Step::kShowEntry};
}

}  // namespace custaddr
