#pragma once

namespace custaddr {

// An amount rounded to whole cents, as the start balance of a bill is kept:
// up to 320 in size by its hundredfold value, half to even; above that by
// the first three decimals of its text form, so that the sibling programs
// that round the same way agree to the cent.
double RoundAmount(double amount);

// Credits as a bill holds them: negative, whichever sign they were given in.
double HeldCredits(double credits);

}  // namespace custaddr
