#include "adding/new_address.h"

#include "ageing/new_clients.h"
#include "console/screen_lines.h"
#include "records/address_file.h"
#include "run/locations.h"
#include "text/text.h"

namespace custaddr {

namespace {

// Erasing an address frees its record at once, so unlike a full key file
// there is no need to leave the module first.
void ShowAddressFileFull(Screen& screen) {
  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintZoneLine(screen, "*** ADDRESS FILE FULL -- ERASE SOME ADDRESSES ***");
}

}  // namespace

Next TakeNewAddress(Module& module) {
  module.location = location::kNewAddress;
  AddState& add = module.addState;
  add.targetAddressRecord = ReserveAddressRecord(module.clientFiles);
  if (add.targetAddressRecord == kNoAddressRecord) {
    ShowAddressFileFull(module.screen());
    return {Step::kModuleMenu};
  }
  add.newAddress = {Blanks(kNameLineWidth), Blanks(kAddressLineWidth), Blanks(kAddressLineWidth),
                    Blanks(kAddressLineWidth), Blanks(kAddressLineWidth)};
  for (int lineNo = 1; lineNo <= 5; ++lineNo) add.lineTexts.at(lineNo - 1) = " ";
  return {Step::kAddEntryScreen};
}

}  // namespace custaddr
