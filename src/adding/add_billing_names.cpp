#include "adding/add_billing_names.h"

#include <string>

#include "adding/address_copy.h"
#include "adding/new_address.h"
#include "console/input_helpers.h"
#include "index/name_search.h"
#include "records/billing_name.h"
#include "records/key_file.h"
#include "records/name_index.h"
#include "run/locations.h"
#include "text/text.h"

namespace custaddr {

namespace {

constexpr int kFieldColumn = 15;

void ShowNameFileFull(Screen& screen) {
  PrintBlankLine(screen);
  PrintZoneLine(screen, "*** NAME FILE FULL -- DELETE SOME, EXIT, COME BACK ***");
}

void ShowBillingNamePrompt(Screen& screen) {
  PrintBlankLine(screen);
  PrintZoneLine(screen, "Billing Name You Wish To Add?");
  PrintBlankLine(screen);
  PrintZoneLine(screen, "RETURN  When Done");
  PrintBlankLine(screen);
  PrintZoneLine(screen, Repeat(kBillingNameWidth, kLightShade));
  screen.MoveCursor(screen.CursorRow() - 1, kFieldColumn);
}

}  // namespace

Next AddBillingNames(Module& module) {
  Screen& screen = module.screen();
  module.location = location::kAddBillingNames;
  // The header and 999 names: removed names free their records only when
  // the key file is rewritten on leaving the module.
  if (module.clientFiles.key.topRecord > kLastAddingTopRecord) {
    ShowNameFileFull(screen);
    return {Step::kModuleMenu};
  }

  ShowBillingNamePrompt(screen);
  module.addressCopyFlag = false;
  const std::string typed = module.console.ReadLine();
  AddState& add = module.addState;
  add = AddState{};
  add.firstEntry = true;

  if (typed.empty()) {
    screen.ClearScreen();
    return {Step::kModuleMenu};
  }
  if (BillingNameTooLong(typed)) {
    screen.ClearScreen();
    ShowTooLong(screen);
    return {Step::kAddBillingNames};
  }
  add.newBillingName = NormalisedBillingName(typed);

  const bool exists =
      MarksRemovedName(add.newBillingName) ||
      (module.clientFiles.key.topRecord >= 2 &&
       ScanNameIndex(module.clientFiles.nameIndex, module.browse.currentPosition, add.newBillingName));
  if (exists) {
    screen.ClearScreen();
    PrintBlankLine(screen);
    PrintZoneLine(screen, "*** THIS BILLING NAME ALREADY EXISTS ***");
    return {Step::kAddBillingNames};
  }
  if (module.clientFiles.key.topRecord >= 2 && add.newBillingName.find('.') != std::string::npos)
    return OfferAddressCopy(module);
  return TakeNewAddress(module);
}

}  // namespace custaddr
