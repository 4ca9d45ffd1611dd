#include "startup/client_files_opening.h"

#include "ageing/ageing_file.h"
#include "ageing/ageing_rebuild.h"
#include "console/dos_error.h"
#include "console/input_helpers.h"
#include "files/file_system.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/summary_file.h"
#include "run/locations.h"
#include "startup/period_date_label.h"

namespace custaddr {

namespace {
// Opening a file for reading is the existence test; any error, whatever its
// number, counts as a missing file.
bool FileIsThere(Module& module, int fileHandle, const std::string& name) {
  try {
    module.files.Close(fileHandle);
    module.files.OpenInput(fileHandle, name);
    module.files.Close(fileHandle);
    return true;
  } catch (const DosError&) {
    return false;
  }
}

// The listing of the missing-file dialogues; when it fails (no file matches,
// a bad drive) the file list trap shows its message instead.
void ListDriveFiles(Module& module, int context, std::string_view extension) {
  Screen& screen = module.screen();
  module.listingContext = context;
  screen.PrintText("     ");
  try {
    ListFiles(screen, module.files.drives(), module.DataFile("*" + std::string(extension)));
  } catch (const DosError&) {
    PrintBlankLine(screen);
    PrintLine(screen, "***  THERE ARE NO ADDRESS FILES ON THAT DISK ***");
    PrintBlankLine(screen);
  }
  module.listingContext = 0;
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
// billing code name alone leads to that prompt as if L had been chosen.
Next EnterModule(Module& module) {
  module.location = location::kOpenSummaryFile;
  const int startChoice = module.startChoice;
  if (startChoice == 2) module.answer = "L";
  if (startChoice == 3) module.answer = module.startBillingName;
  if (startChoice == 2 || startChoice == 3) module.startChoice = 0;
  module.screen().ClearScreen();
  OpenSummaryFile(module);
  if (startChoice == 3) return {Step::kLookUpName};
  if (startChoice == 2) return {Step::kLookUpPrompt};
  return {Step::kModuleMenu};
}
}  // namespace

Next OpenClientFiles(Module& module) {
  module.location = location::kOpenAddressFile;
  if (!FileIsThere(module, handle::kAddress, module.ClientFile(".ADD"))) return {Step::kMissingAddressFile};
  OpenAddressFile(module);
  return OpenFromAddressHeader(module);
}

Next OpenFromAddressHeader(Module& module) {
  module.location = location::kReadAddressHeader;
  module.addressTopRecord = ReadAddressTopRecord(module);

  module.location = location::kOpenKeyFile;
  if (!FileIsThere(module, handle::kKey, module.ClientFile(".KEY"))) return {Step::kMissingKeyFile};
  OpenKeyFile(module);
  ReadKeyHeader(module);
  if (module.key.topRecord < 1) return {Step::kMissingKeyFile};

  module.location = location::kAlignAddressHeader;
  AlignAddressHeader(module, module.key.topRecord);
  module.location = location::kOpenAgeingFile;
  OpenAgeingFile(module);
  module.location = location::kPeriodDateLabel;
  MakePeriodDateLabel(module);

  module.location = location::kLoadNameIndex;
  module.nameIndex.indexSize = 0;
  if (module.key.topRecord > 1) LoadNameIndex(module);
  return EnterModule(module);
}

Next MissingAddressFile(Module& module) {
  Screen& screen = module.screen();
  module.location = location::kMissingAddressFile;
  screen.ClearScreen();
  module.startChoice = 1;
  PrintBlankLine(screen);
  PrintZoneLine(screen, "*** ADDRESS FILE " + module.ClientFile("") + " NOT FOUND. ***");
  PrintLine(screen, "  Your Files On " + module.dataDrive + ": Are:");
  ListDriveFiles(module, 1, ".ADD");
  PrintBlankLine(screen);
  if (AskOpenOrReEnter(module) == Answer::kReturn) return {Step::kBillingCodePrompt};

  module.location = location::kNewAddressFile;
  OpenAddressFile(module);
  module.files.ReadRecord(handle::kAddress, 1);
  CreateAddressHeader(module);
  return {Step::kOpenFromAddressHeader};
}

Next MissingKeyFile(Module& module) {
  Screen& screen = module.screen();
  module.location = location::kMissingKeyFile;
  module.files.Close(handle::kKey);
  screen.ClearScreen();
  module.startChoice = 1;
  PrintLine(screen, "     *** YOUR FILE " + module.ClientFile(".KEY") + " NOT FOUND ***");
  PrintLine(screen, "  IF YOU CAN'T FIND IT AND PUT IT ON DISK " + module.dataDrive + " ALL YOUR");
  PrintLine(screen, "  ADDRESSES WILL HAVE TO BE RE-ENTERED.");
  PrintLine(screen, "  IF A NEW FILE, PRESS 'O' TO OPEN IT.");
  PrintBlankLine(screen);
  PrintLine(screen, "  Your Files On " + module.dataDrive + ": Are:");
  ListDriveFiles(module, 2, ".KEY");
  if (AskOpenOrReEnter(module) == Answer::kReturn) return {Step::kBillingCodePrompt};

  // A new key file makes every address stored so far unreachable: the
  // ageing, summary and address headers start again too.
  module.location = location::kNewKeyFile;
  OpenKeyFile(module);
  CreateKeyHeader(module);
  OpenAgeingFile(module);
  ResetAgeingHeader(module);
  OpenSummaryFile(module);
  InitialiseNewHeaders(module);
  screen.ClearScreen();
  // The adding dialogue that follows here is not reachable yet.
  return {Step::kModuleMenu};
}

}  // namespace custaddr
