#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The look-up prompt: RETURN goes back to the module menu, "/" starts at the
// first name of the list, any other text is looked up.
Next LookUpDialogue(Module& module);
// The look-up of module.answer, as typed or handed over on the command line:
// at most 12 characters, normalised, then the first name in name order that
// begins with it.
Next LookUpName(Module& module);

}  // namespace custaddr
