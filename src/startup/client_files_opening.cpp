#include "startup/client_files_opening.h"

#include "ageing/ageing_file.h"
#include "ageing/interrupted_writes.h"
#include "ageing/new_client_files.h"
#include "console/input_helpers.h"
#include "files/file_system.h"
#include "records/address_file.h"
#include "records/existence_test.h"
#include "records/key_file.h"
#include "records/summary_file.h"
#include "run/locations.h"
#include "startup/file_listing.h"
#include "startup/period_date_label.h"
#include "text/dos_error.h"

namespace custaddr {

namespace {
// The listing of the missing-file dialogues; when it fails (no file matches,
// a bad drive) the file list trap shows its message instead.
void ListDriveFiles(Module& module, std::string_view extension) {
  Screen& screen = module.screen();
  screen.PrintText("     ");
  try {
    ListFiles(screen, module.clientFiles.files.drives(),
              module.clientFiles.DataFile("*" + std::string(extension)));
  } catch (const DosError&) {
    PrintBlankLine(screen);
    PrintLine(screen, "***  THERE ARE NO ADDRESS FILES ON THAT DISK ***");
    PrintBlankLine(screen);
  }
}

enum class Answer { kReturn, kOpen };

Answer AskOpenOrReEnter(Module& module) {
  Screen& screen = module.screen();
  PrintZoneLine(screen, "O To Open New File or RETURN to Re-enter Name");
  for (;;) {
    PrintBlankLine(screen);
    screen.PrintText("     ");
    const std::string key = module.console.ReadKey();
    if (key == kReturnKey) {
      screen.ClearScreen();
      return Answer::kReturn;
    }
    const std::string choice = NormaliseInput(key);
    PrintZoneLine(screen, choice);
    if (choice == "O") return Answer::kOpen;
  }
}

// Where the module goes once the files are open: a billing name handed over
// on the command line is looked up as if typed at the look-up prompt, a
// billing code name alone leads to that prompt as if L had been chosen. Only
// the module menu starts on a cleared screen; a hand-over keeps what the
// opening of the ageing file wrote ("--- NEW FILE WRITTEN ---" and the like).
Next EnterModule(Module& module) {
  module.location = location::kOpenSummaryFile;
  const StartChoice startChoice = module.startChoice;
  const bool codeHandedOver = startChoice == StartChoice::kBillingCodeHandedOver;
  const bool nameHandedOver = startChoice == StartChoice::kBillingNameHandedOver;
  if (codeHandedOver) module.answer = "L";
  if (nameHandedOver) module.answer = module.startBillingName;
  if (codeHandedOver || nameHandedOver) module.startChoice = StartChoice::kHandOverTaken;
  if (!codeHandedOver && !nameHandedOver) module.screen().ClearScreen();
  OpenSummaryFile(module.clientFiles);
  if (nameHandedOver) return {Step::kLookUpName};
  if (codeHandedOver) return {Step::kLookUpPrompt};
  return {Step::kModuleMenu};
}
}  // namespace

Next OpenClientFiles(Module& module) {
  module.location = location::kOpenAddressFile;
  RequireDataDriveReady(module.clientFiles);
  FinishNewClientFiles(module.clientFiles);
  const int addressError =
      ExistenceTestError(module.clientFiles, handle::kAddress, module.clientFiles.ClientFile(".ADD"));
  if (addressError != 0) return {Step::kMissingAddressFile, addressError};
  OpenAddressFile(module.clientFiles);
  return OpenFromAddressHeader(module);
}

Next OpenFromAddressHeader(Module& module) {
  module.location = location::kReadAddressHeader;
  // A header that cannot be read stops the opening here, under its own location.
  ReadAddressTopRecord(module.clientFiles);

  module.location = location::kOpenKeyFile;
  const int keyError =
      ExistenceTestError(module.clientFiles, handle::kKey, module.clientFiles.ClientFile(".KEY"));
  if (keyError != 0) return {Step::kMissingKeyFile, keyError};
  OpenAndLockKeyFile(module.clientFiles);
  ReadKeyHeader(module.clientFiles);
  if (module.clientFiles.key.topRecord < 1) return {Step::kMissingKeyFile};
  CheckKeyTopRecord(module.clientFiles);

  module.location = location::kAlignAddressHeader;
  AlignAddressHeader(module.clientFiles, module.clientFiles.key.topRecord);
  module.location = location::kOpenAgeingFile;
  OpenAgeingFile(module.clientFiles, module.notices);
  module.location = location::kPeriodDateLabel;
  MakePeriodDateLabel(module);

  module.location = location::kFinishInterruptedWrites;
  FinishInterruptedWrites(module.clientFiles);
  module.location = location::kLoadNameIndex;
  module.clientFiles.nameIndex.indexSize = 0;
  if (module.clientFiles.key.topRecord > 1) LoadNameIndex(module.clientFiles);
  return EnterModule(module);
}

Next MissingAddressFile(Module& module, int existenceError) {
  Screen& screen = module.screen();
  module.location = location::kMissingAddressFile;
  screen.ClearScreen();
  module.startChoice = StartChoice::kNothingHandedOver;
  PrintBlankLine(screen);
  PrintZoneLine(screen, "*** ADDRESS FILE " + module.clientFiles.ClientFile("") + " NOT FOUND. ***");
  PrintLine(screen, "  Your Files On " + module.clientFiles.dataDrive + ": Are:");
  ListDriveFiles(module, ".ADD");
  PrintBlankLine(screen);
  if (AskOpenOrReEnter(module) == Answer::kReturn) return {Step::kBillingCodePrompt};

  module.location = location::kNewAddressFile;
  OpenAddressFile(module.clientFiles);
  StartNewAddressFile(module.clientFiles, existenceError);
  return {Step::kOpenFromAddressHeader};
}

Next MissingKeyFile(Module& module, int existenceError) {
  Screen& screen = module.screen();
  module.location = location::kMissingKeyFile;
  module.clientFiles.files.Close(handle::kKey);
  screen.ClearScreen();
  module.startChoice = StartChoice::kNothingHandedOver;
  PrintLine(screen, "     *** YOUR FILE " + module.clientFiles.ClientFile(".KEY") + " NOT FOUND ***");
  PrintLine(screen,
            "  IF YOU CAN'T FIND IT AND PUT IT ON DISK " + module.clientFiles.dataDrive + " ALL YOUR");
  PrintLine(screen, "  ADDRESSES WILL HAVE TO BE RE-ENTERED.");
  PrintLine(screen, "  IF A NEW FILE, PRESS 'O' TO OPEN IT.");
  PrintBlankLine(screen);
  PrintLine(screen, "  Your Files On " + module.clientFiles.dataDrive + ": Are:");
  ListDriveFiles(module, ".KEY");
  if (AskOpenOrReEnter(module) == Answer::kReturn) return {Step::kBillingCodePrompt};

  // A new key file makes every address stored so far unreachable: the
  // ageing, summary and address headers start again too. One flush of them
  // all, at the step's end with the new file's name, is enough: a header
  // that lasts without the others leaves the key file missing still (the
  // next opening asks again) or starts a file over records no key record
  // reaches any more.
  module.location = location::kNewKeyFile;
  OpenAndLockKeyFile(module.clientFiles);
  StartNewKeyFile(module.clientFiles, module.notices, NewFileNames::kOwn, existenceError);
  screen.ClearScreen();
  // The new files have no period date yet, whatever billing code name was open before.
  module.periodDateLabel.clear();
  return {Step::kAddBillingNames};
}

}  // namespace custaddr
