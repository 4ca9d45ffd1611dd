#include "adding/address_copy.h"

#include "adding/new_address.h"
#include "console/input_helpers.h"
#include "index/name_search.h"
#include "records/billing_name.h"
#include "records/name_index.h"
#include "run/locations.h"
#include "text/text.h"

namespace custaddr {

namespace {

// The address record the base client's entry showed becomes the new name's:
// its lines stay as stored, trailing blanks included.
void ShareBaseAddress(Module& module) {
  AddState& add = module.addState;
  const BrowseState& browse = module.browse;
  add.targetAddressRecord = browse.currentAddressRecord;
  add.newAddress = {browse.shownNameLine, browse.shownAddressLines[0], browse.shownAddressLines[1],
                    browse.shownAddressLines[2], browse.shownAddressLines[3]};
  for (int lineNo = 1; lineNo <= 5; ++lineNo) add.lineTexts.at(lineNo - 1) = add.newAddress.Line(lineNo);
}

void AskCopyQuestion(Module& module) {
  Screen& screen = module.screen();
  const std::string& foundName = module.clientFiles.nameIndex[module.browse.currentPosition].indexName;
  PrintBlankLine(screen);
  PrintLine(screen,
            "     Billing Name " + module.addState.newBillingName + " Not Found But " + foundName + "Found ");
  PrintLine(screen, "     C To Copy Address, D For Different Address, RETURN To Skip?");
}

}  // namespace

std::string BaseName(std::string_view dottedBillingName) {
  return PaddedBillingName(dottedBillingName.substr(0, dottedBillingName.find('.')));
}

Next OfferAddressCopy(Module& module) {
  module.location = location::kAddressCopy;
  module.addressCopyFlag = true;
  if (!ScanNameIndex(module.clientFiles.nameIndex, module.browse.currentPosition,
                     BaseName(module.addState.newBillingName))) {
    module.addressCopyFlag = false;
    return TakeNewAddress(module);
  }
  Screen& screen = module.screen();
  screen.ClearScreen();
  PrintBlankLine(screen);
  // The entry screen shows the base client's lines and, finding the flag
  // set, comes back to the question.
  return {Step::kShowEntry};
}

Next AskAddressCopy(Module& module) {
  module.location = location::kAddressCopy;
  Screen& screen = module.screen();
  for (;;) {
    AskCopyQuestion(module);
    const std::string key = module.console.ReadKey();
    screen.ClearScreen();
    if (key == kReturnKey) return {Step::kAddBillingNames};
    const std::string choice = NormaliseInput(key);
    PrintZoneLine(screen, choice);
    if (choice == "C") {
      ShareBaseAddress(module);
      return {Step::kAddEntryScreen};
    }
    if (choice == "D") return TakeNewAddress(module);
  }
}

}  // namespace custaddr
