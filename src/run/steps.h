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
  kMissingAddressFile,     // argument: the error number of the existence test
  kMissingKeyFile,         // argument: the same, or 0 for a header without records
  kModuleMenu,
  // Look-up and browsing.
  kLookUpPrompt,    // the look-up prompt
  kLookUpName,      // the look-up of the text in module.answer
  kShowEntry,       // the entry at currentPosition
  kReloadEntry,     // the entry of currentKeyRecord, read again
  kRepaintEntry,    // the entry from the copies held, without reading
  kCompleteBrowse,  // the end of a pass, then position 1
  kChangeEntry,     // argument: the line number 1..9
  kDeleteBillingName,
  kEraseAddress,
  // The entry found in print mode, read into the key and address buffers, for the address printout.
  kPrintAddresses,
  // Adding billing names.
  kAddBillingNames,  // the billing-name prompt
  kAddEntryScreen,   // the entry screen of the billing name being added
  // Lines 1 to 5 of the entry shown, back to the address copy of the adding dialogue.
  kAskAddressCopy,
  // The print menu and its printouts.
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
