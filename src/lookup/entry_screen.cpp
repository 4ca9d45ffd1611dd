#include "lookup/entry_screen.h"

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

// A position beyond the index counts as an entry without a key record.
bool HasLiveEntryAt(const NameIndex& index, int position) {
  return position >= 1 && position <= index.indexSize && IsLive(index[position]);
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

// P: the entry before, or from the first one the last entry of the last
// completed pass (the index's end before any pass has completed).
Next PreviousEntry(Module& module) {
  BrowseState& browse = module.browse;
  module.screen().ClearScreen();
  if (module.clientFiles.nameIndex.Unsorted())
    ResortAndRelocate(module.clientFiles, module.browse.currentPosition, module.notices);
  --browse.currentPosition;
  if (browse.currentPosition < 1) {
    if (browse.lastShownPosition < 1) browse.lastShownPosition = module.clientFiles.nameIndex.indexSize;
    browse.currentPosition = browse.lastShownPosition;
  }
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
  if (browse.currentPosition == 1 && !HasLiveEntryAt(index, 1)) {
    ShowFileEmpty(module.screen());
    return {Step::kModuleMenu};
  }
  if (!HasLiveEntryAt(index, browse.currentPosition)) return {Step::kCompleteBrowse};
  browse.currentKeyRecord = index[browse.currentPosition].indexRecordNo;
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
