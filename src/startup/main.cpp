#include <clocale>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "console/console.h"
#include "console/printer.h"
#include "console/terminal.h"
#include "files/chain.h"
#include "files/file_table.h"
#include "run/module.h"
#include "startup/run_module.h"
#include "startup/settings.h"
#include "startup/start_up.h"

namespace {

constexpr int kSignalExitBase = 128;

int Run(int argc, char** argv) {
  const custaddr::Settings settings = custaddr::Settings::FromEnvironment();
  const auto printerPort = settings.MakePrinterPort();
  custaddr::Printer printer(*printerPort, settings.printerEncoding);
  custaddr::FileTable files(settings.drives);
  custaddr::Terminal::InstallSignalHandlers();
  custaddr::Terminal terminal;
  custaddr::Console console(terminal, terminal);
  custaddr::Module module(console, printer, files, settings.programFolders);
  module.commandTail = custaddr::CommandTail(argc, argv);

  custaddr::Outcome outcome;
  try {
    outcome = custaddr::RunModule(module);
  } catch (const custaddr::Terminated& terminated) {
    files.CloseAll();
    terminal.Restore();
    return kSignalExitBase + terminated.Signal();
  }
  files.CloseAll();
  // A signal that came after the last key was read still ends the run, and
  // no sibling program is started over it.
  if (const int signal = custaddr::PendingSignal(); signal != 0) {
    terminal.Restore();
    return kSignalExitBase + signal;
  }
  // What the module printed after its last key wait (the data-drive lines,
  // the rewrite's closing line) stays readable on the terminal.
  terminal.ReleaseKeepingScreen(console.screen());
  if (outcome.kind != custaddr::Outcome::Kind::kChain) return 0;
  custaddr::ExecProgram(outcome.program);
  std::perror(outcome.program.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::cout << custaddr::UsageText();
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "custaddr " << CUSTADDR_VERSION << "\n";
    return 0;
  }
  // Only the character type: the number texts keep their DOS form.
  std::setlocale(LC_CTYPE, "");
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    // The terminal is restored by the time this runs: the message stays readable.
    std::cerr << "custaddr: " << error.what() << "\n";
    return 1;
  }
}
