#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// Opens the address, key, ageing and summary files of billingCodeName and
// loads the name index.
Next OpenClientFiles(Module& module);
// The same from the reading of the address header on (after a new address file).
Next OpenFromAddressHeader(Module& module);

// The dialogues for a missing address or key file: a listing of the files on
// the drive, then open a new file or type the name again.
Next MissingAddressFile(Module& module);
Next MissingKeyFile(Module& module);

}  // namespace custaddr
