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
// the drive, then open a new file or type the name again. The argument is the
// error of the existence test that led here (0 for a key header whose
// topRecord read below 1); "O" over a file whose header holds clients
// changes nothing and raises it.
Next MissingAddressFile(Module& module, int existenceError);
Next MissingKeyFile(Module& module, int existenceError);

}  // namespace custaddr
