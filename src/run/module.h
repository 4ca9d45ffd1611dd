#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "ageing/period_amounts.h"
#include "console/console.h"
#include "console/printer.h"
#include "files/chain.h"
#include "files/error_log.h"
#include "files/file_table.h"
#include "records/client_files.h"
#include "run/add_state.h"
#include "run/browse_state.h"
#include "run/print_state.h"
#include "run/screen_notices.h"

namespace custaddr {

// What the command tail handed over; taken once the files it names are open.
enum class StartChoice {
  kHandOverTaken = 0,
  kNothingHandedOver = 1,
  kBillingCodeHandedOver = 2,
  kBillingNameHandedOver = 3,  // a billing code name and a billing name
};

// The values of the run: one object, passed by reference to every step.
struct Module {
  Module(Console& runConsole, Printer& runPrinter, FileTable& runFiles, ProgramFolders folders)
      : console(runConsole),
        printer(runPrinter),
        programFolders(std::move(folders)),
        clientFiles(runFiles),
        notices(runConsole) {}

  Screen& screen() { return console.screen(); }

  Console& console;
  Printer& printer;
  ProgramFolders programFolders;

  // The open client files of the billing code name, its data drive and
  // billingCodeName among them, and where their long operations say so.
  ClientFiles clientFiles;
  ScreenNotices notices;

  // Start-up and the command line.
  std::string commandTail;
  std::string startBillingName;
  StartChoice startChoice = StartChoice::kNothingHandedOver;

  // The location number of the step in force, printed by the general error line.
  int location = 0;
  // What failed in the error being trapped, for the log; the screen shows the number alone.
  std::string errorCause;
  // Where the trapped errors go; by default nowhere but its last entry.
  ErrorLog errorLog;

  // The dialogues.
  std::string periodDateLabel;  // the current period's bill-ending date, or "Start up"
  std::string answer;           // the operator's current input text
  BrowseState browse;           // the client being looked at
  PeriodAmounts periodAmounts;  // that client's amounts in the current period
  AddState addState;
  PrintState print;

  // Module-wide flags.
  bool printMode = false;
  bool addressCopyFlag = false;

  // Set by ChainTo: the sibling program started once the run has ended.
  std::filesystem::path chainProgram;
};

}  // namespace custaddr
