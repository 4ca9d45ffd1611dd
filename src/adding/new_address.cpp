#include "adding/new_address.h"

#include "console/text.h"
#include "records/address_file.h"
#include "run/locations.h"

namespace custaddr {

void TakeNewAddress(Module& module) {
  module.location = location::kNewAddress;
  AddState& add = module.addState;
  add.targetAddressRecord = AllocateAddressRecord(module, module.key.topRecord);
  add.newAddress = {Blanks(kNameLineWidth), Blanks(kAddressLineWidth), Blanks(kAddressLineWidth),
                    Blanks(kAddressLineWidth), Blanks(kAddressLineWidth)};
  for (int lineNo = 1; lineNo <= 5; ++lineNo) add.lineTexts.at(lineNo - 1) = " ";
}

}  // namespace custaddr
