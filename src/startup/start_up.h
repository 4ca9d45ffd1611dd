#pragma once

#include <string>
#include <string_view>

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// What the command tail hands over.
struct CommandLine {
  std::string billingCodeName;
  std::string startBillingName;
  int startChoice = 1;
};

// Splits the first 22 characters of the tail into a billing code name and a
// billing name run together, as the sibling programs hand them over.
CommandLine ParseCommandLine(std::string_view tail);

// The tail as the program sees it: the arguments joined by one blank, without leading blanks.
std::string CommandTail(int argc, const char* const* argv);

// Screen set-up, DISKDRVE, the command line; returns where the module begins.
Next StartUp(Module& module);

}  // namespace custaddr
