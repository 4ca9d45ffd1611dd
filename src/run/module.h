#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/printer.h"
#include "files/chain.h"
#include "files/file_table.h"
#include "run/add_state.h"
#include "run/name_index.h"
#include "run/print_state.h"

namespace custaddr {

// File handles of the client files and their temporary companions.
namespace handle {
inline constexpr int kAddress = 1;  // also the configuration file and the existence tests
inline constexpr int kKey = 2;
inline constexpr int kTemporaryKey = 3;
inline constexpr int kAgeing = 4;
inline constexpr int kTemporaryAgeing = 6;
inline constexpr int kSummary = 8;
}  // namespace handle

// What the command tail handed over; taken once the files it names are open.
enum class StartChoice {
  kHandOverTaken = 0,
  kNothingHandedOver = 1,
  kBillingCodeHandedOver = 2,
  kBillingNameHandedOver = 3,  // a billing code name and a billing name
};

// What the key header says, as last read or written by this run.
struct KeyFileState {
  int recordsInUse = 0;
  int topRecord = 0;
};

// The ageing header values kept in memory while the ageing file is open.
struct AgeingState {
  int lastUsedRecord = 0;
  int inUseCount = 0;
  int currentPeriod = 1;
};

// The client being looked at, for the whole run; the name search leaves its
// result in currentPosition.
struct BrowseState {
  int currentPosition = 0;       // position in the name index
  int currentKeyRecord = 0;      // that entry's key record
  int currentAddressRecord = 0;  // the key record's addressRecordNo
  int currentAgeingRecord = 0;   // the key record's ageingRecordNo; below 3: none
  int lastShownPosition = 0;     // the position before the one where the last browse completed
  std::string shownNameLine;
  std::array<std::string, 4> shownAddressLines;
  std::string shownReLine;
  std::string shownRateVersion;
};

// The amounts of the client being looked at for the current period.
struct PeriodAmounts {
  double startBalance = 0.0;
  double charges = 0.0;
  double credits = 0.0;  // negative or zero
  double totalDue = 0.0;

  // Added in this order, as every screen and printout shows the total.
  void ComputeTotalDue() { totalDue = charges + startBalance + credits; }
};

// The values of the run: one object, passed by reference to every step.
struct Module {
  Module(Console& runConsole, Printer& runPrinter, FileTable& runFiles, ProgramFolders folders)
      : console(runConsole), printer(runPrinter), files(runFiles), programFolders(std::move(folders)) {}

  Screen& screen() { return console.screen(); }

  Console& console;
  Printer& printer;
  FileTable& files;
  ProgramFolders programFolders;

  // Start-up and the command line.
  std::string commandTail;
  std::string dataDrive;
  std::string billingCodeName;
  std::string startBillingName;
  StartChoice startChoice = StartChoice::kNothingHandedOver;

  // The location number of the step in force, printed by the general error line.
  int location = 0;

  // Billing code name entry and file opening.
  std::string periodDateLabel;
  std::string answer;  // the operator's current input text
  KeyFileState key;
  AgeingState ageing;
  NameIndex nameIndex;
  BrowseState browse;
  PeriodAmounts periodAmounts;
  AddState addState;

  // Module-wide flags.
  bool printMode = false;
  bool addressCopyFlag = false;

  // The print menu and its printouts.
  PrintState print;

  // Set by ChainTo: the sibling program started once the run has ended.
  std::filesystem::path chainProgram;

  // dataDrive ":" followed by the rest of a file name.
  std::string DataFile(std::string_view rest) const { return dataDrive + ":" + std::string(rest); }
  // dataDrive ":" billingCodeName followed by an extension such as ".KEY".
  std::string ClientFile(std::string_view extension) const {
    return DataFile(billingCodeName + std::string(extension));
  }
};

}  // namespace custaddr
