#include "startup/run_module.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "adding/add_billing_names.h"
#include "adding/add_entry_screen.h"
#include "adding/address_copy.h"
#include "lookup/change_entry.h"
#include "lookup/entry_screen.h"
#include "lookup/lookup_dialogue.h"
#include "lookup/removal.h"
#include "printing/address_printout.h"
#include "printing/billing_name_printout.h"
#include "printing/print_menu.h"
#include "startup/billing_code_entry.h"
#include "startup/client_files_opening.h"
#include "startup/error_trap.h"
#include "startup/module_menu.h"
#include "startup/opening_screen.h"
#include "startup/start_up.h"
#include "text/dos_error.h"

namespace custaddr {

namespace {
Next RunStep(Module& module, Next next) {
  switch (next.step) {
    case Step::kStartUp:
      return StartUp(module);
    case Step::kOpeningScreen:
      return OpeningScreen(module, false);
    case Step::kOpeningKeyLines:
      return OpeningScreen(module, true);
    case Step::kBillingCodePrompt:
      return BillingCodePrompt(module, true);
    case Step::kBillingCodePromptLine:
      return BillingCodePrompt(module, false);
    case Step::kOpenClientFiles:
      return OpenClientFiles(module);
    case Step::kOpenFromAddressHeader:
      return OpenFromAddressHeader(module);
    case Step::kMissingAddressFile:
      return MissingAddressFile(module, next.argument);
    case Step::kMissingKeyFile:
      return MissingKeyFile(module, next.argument);
    case Step::kModuleMenu:
      return ModuleMenu(module);
    case Step::kLookUpPrompt:
      return LookUpDialogue(module);
    case Step::kLookUpName:
      return LookUpName(module);
    case Step::kShowEntry:
      return ShowEntry(module);
    case Step::kReloadEntry:
      return ReloadEntry(module);
    case Step::kRepaintEntry:
      return RepaintEntry(module);
    case Step::kCompleteBrowse:
      return CompleteBrowse(module);
    case Step::kChangeEntry:
      return ChangeEntryDialogue(module, next.argument);
    case Step::kDeleteBillingName:
      return DeleteBillingName(module);
    case Step::kEraseAddress:
      return EraseAddress(module);
    case Step::kPrintAddresses:
      return PrintAddresses(module);
    case Step::kAddBillingNames:
      return AddBillingNames(module);
    case Step::kAddEntryScreen:
      return AddEntryScreen(module);
    case Step::kAskAddressCopy:
      return AskAddressCopy(module);
    case Step::kPrintMenu:
      return ShowPrintMenu(module, false);
    case Step::kPrintMenuAgain:
      return ShowPrintMenu(module, true);
    case Step::kPrintBillingNames:
      return PrintBillingNames(module);
    case Step::kErrorTrap:
      return ErrorTrap(module, next.argument, module.location, std::exchange(module.errorCause, {}));
    case Step::kExit:
    case Step::kChained:
      break;
  }
  throw std::logic_error("no step to run after the end of the run");
}

// Every key wait, in a step or between steps, follows the flush of what the
// run wrote: a step that writes and then asks for a key (a client handed an
// ageing record on the entry screen, the change-paper pause after one in a
// printout) shows nothing as done that a power cut could take back. A flush
// that fails reaches the trap like any other failure of the step.
class FlushBeforeKeyWaits {
 public:
  explicit FlushBeforeKeyWaits(Module& module) : console_(module.console) {
    console_.SetBeforeKeyWait([&files = module.clientFiles.files] { files.SyncChanged(); });
  }
  ~FlushBeforeKeyWaits() { console_.SetBeforeKeyWait({}); }
  FlushBeforeKeyWaits(const FlushBeforeKeyWaits&) = delete;
  FlushBeforeKeyWaits& operator=(const FlushBeforeKeyWaits&) = delete;

 private:
  Console& console_;
};

std::string Describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an unknown failure";
  }
}

// The run ends on a failure no step handles (a signal, a fault of the
// program): what it wrote still reaches the disk, and the files are closed.
// Should the closing fail too, both failures are told, the first one first.
[[noreturn]] void CloseOnFailure(FileTable& files) {
  const std::exception_ptr failure = std::current_exception();
  try {
    files.CloseAll();
  } catch (const std::exception& closing) {
    throw std::runtime_error(Describe(failure) +
                             "; the files could not all be closed then: " + closing.what());
  }
  std::rethrow_exception(failure);
}

Outcome RunSteps(Module& module) {
  Next next{Step::kStartUp};
  for (;;) {
    try {
      // What the last step wrote is on the disk before this one shows
      // anything, so the screen never shows as done what a power cut could
      // still take back; a flush that fails reaches the trap, at the end too.
      module.clientFiles.files.SyncChanged();
      if (next.step == Step::kExit) {
        module.clientFiles.files.CloseAll();
        return {Outcome::Kind::kExit, {}};
      }
      if (next.step == Step::kChained) return {Outcome::Kind::kChain, module.chainProgram};
      next = RunStep(module, next);
    } catch (const DosError& error) {
      // Handling an error clears it: nothing is retried, the trap says where to go on.
      next = {Step::kErrorTrap, error.Number()};
      module.errorCause = error.Cause();
    } catch (const ScriptEnded&) {
      // The files stay as the last step left them, for the test to look at.
      return {Outcome::Kind::kScriptEnded, {}};
    }
  }
}
}  // namespace

Outcome RunModule(Module& module) {
  const FlushBeforeKeyWaits flushing(module);
  try {
    return RunSteps(module);
  } catch (...) {
    CloseOnFailure(module.clientFiles.files);
  }
}

}  // namespace custaddr
