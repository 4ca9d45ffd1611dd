#pragma once

namespace custaddr {

// The dialogue steps. A step does its screen and file work and returns the
// step that follows; one loop runs them, so a run of any length keeps a flat stack.
enum class Step {
  kStartUp,
  kOpeningScreen,          // from its title
  kOpeningKeyLines,        // from its key lines, below whatever the screen holds
  kBillingCodePrompt,      // from its beginning, with the two blank lines
  kBillingCodePromptLine,  // the prompt line again, after a failed check
  kOpenClientFiles,        // from the existence test of the address file
  kOpenFromAddressHeader,  // from the reading of the address header
  kMissingAddressFile,
  kMissingKeyFile,
  kModuleMenu,
  kPrintMenu,       // from its beginning
  kPrintMenuAgain,  // the menu again after an unknown key, below the key shown
  kPrintBillingNames,
  kErrorTrap,  // argument: the error number
  kExit,
  kChained,
};

struct Next {
  Step step;
  int argument = 0;
};

}  // namespace custaddr
