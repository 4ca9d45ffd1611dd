#pragma once

#include <string>
#include <string_view>

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The base name of a dotted billing name: what comes before its first ".",
// padded with blanks to 12 (12 blanks for a name that begins with ".").
std::string BaseName(std::string_view dottedBillingName);

// For a dotted billing name not in the index: when its base name is, shows
// that client's name and address lines and asks whether the new name shares
// its address record; otherwise the new name gets an address of its own.
Next OfferAddressCopy(Module& module);
// The question below the base client's lines: C shares the address record,
// D gives the new name one of its own, RETURN adds nothing.
Next AskAddressCopy(Module& module);

}  // namespace custaddr
