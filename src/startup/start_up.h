#pragma once

#include <span>
#include <string>
#include <string_view>

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// What the command tail hands over.
struct CommandLine {
  std::string billingCodeName;
  std::string startBillingName;
  StartChoice startChoice = StartChoice::kNothingHandedOver;
};

// Splits the first 22 characters of the tail into a billing code name and a
// billing name run together, as the sibling programs hand them over.
CommandLine ParseCommandLine(std::string_view tail);

// A text in the terminal's encoding (the character type of the locale) as
// CP437, as typed keys are turned into it: a character without a printable
// CP437 form becomes the stand-in "?" (which no file name takes), a C1
// control is dropped, and a byte that is no character of the encoding is
// kept as it is, since it is most likely a name already written in CP437.
std::string TerminalTextToCp437(std::string_view text);

// The tail as the module takes it: the words of the command line that are
// the module's, in CP437, joined by one blank, without leading blanks.
std::string CommandTail(std::span<const std::string> words);

// Screen set-up, DISKDRVE, the command line; returns where the module begins.
Next StartUp(Module& module);

}  // namespace custaddr
