#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/printer.h"
#include "console/terminal.h"
#include "files/chain.h"
#include "files/file_table.h"
#include "run/module.h"
#include "startup/run_module.h"
#include "startup/settings.h"
#include "startup/start_up.h"
#include "startup/tool_commands.h"
#include "startup/tool_options.h"

namespace {

constexpr int kSignalExitBase = 128;
// A usage error, or no terminal to run the module in.
constexpr int kUsageStatus = 2;

// Once the terminal is back: the last error the run met, which the screen
// showed by its number alone, and a log that could not be written.
void TellLastError(const custaddr::ErrorLog& log) {
  if (!log.Last().empty()) std::cerr << "custaddr: the last error: " << log.Last() << "\n";
  if (!log.WriteFailure().empty()) std::cerr << "custaddr: " << log.WriteFailure() << "\n";
}

int Run(const std::vector<std::string>& tailWords) {
  const custaddr::Settings settings = custaddr::Settings::FromEnvironment();
  const auto printerPort = settings.MakePrinterPort();
  custaddr::Printer printer(*printerPort, settings.printerEncoding);
  custaddr::FileTable files(settings.drives);
  custaddr::Terminal::InstallSignalHandlers();
  custaddr::Terminal terminal(settings.colours);
  custaddr::Console console(terminal, terminal);
  custaddr::Module module(console, printer, files, settings.programFolders);
  module.commandTail = custaddr::CommandTail(tailWords);
  module.errorLog = custaddr::ErrorLog(settings.errorLogFile, true);

  custaddr::Outcome outcome;
  try {
    outcome = custaddr::RunModule(module);
  } catch (const custaddr::Terminated& terminated) {
    files.CloseAll();
    terminal.Restore();
    TellLastError(module.errorLog);
    return kSignalExitBase + terminated.Signal();
  } catch (...) {
    terminal.Restore();
    TellLastError(module.errorLog);
    throw;
  }
  files.CloseAll();
  // A signal that came after the last key was read still ends the run, and
  // no sibling program is started over it.
  if (const int signal = custaddr::PendingSignal(); signal != 0) {
    terminal.Restore();
    TellLastError(module.errorLog);
    return kSignalExitBase + signal;
  }
  // What the module printed after its last key wait (the data-drive lines,
  // the rewrite's closing line) stays readable on the terminal.
  terminal.ReleaseKeepingScreen(console.screen());
  TellLastError(module.errorLog);
  if (outcome.kind != custaddr::Outcome::Kind::kChain) return 0;
  custaddr::ExecProgram(outcome.program);
  std::perror(outcome.program.c_str());
  return 1;
}

// A full disk or a file system that writes late reports it only when the
// output is closed. The tools have said so on a failed flush, which leaves
// the stream's error set; the close is the last chance to tell.
int ClosedOutput(int status) {
  const bool reported = std::ferror(stdout) != 0;
  std::fflush(stdout);
  // Closed by the shell from the start: every write would have failed and been told.
  if (close(STDOUT_FILENO) == 0 || errno == EBADF || reported) return status;
  std::cerr << "custaddr: cannot write to standard output: " << std::strerror(errno) << "\n";
  return custaddr::tool_status::kNotReadable;
}

int Print(const std::string& text) {
  std::cout << text;
  return custaddr::DeliverOutput(std::cout, std::cerr);
}

// The machine-side commands, which need no terminal.
int RunToolCommand(const custaddr::ToolRequest& request) {
  using Kind = custaddr::ToolRequest::Kind;
  switch (request.kind) {
    case Kind::kRunModule:
      break;
    case Kind::kHelp:
      return Print(custaddr::UsageText());
    case Kind::kVersion:
      return Print(std::string("custaddr ") + CUSTADDR_VERSION + "\n");
    case Kind::kUsageError:
      std::cerr << custaddr::UsageErrorText(request.error);
      return kUsageStatus;
    case Kind::kCheck:
      return custaddr::RunCheck(custaddr::DriveMap::FromEnvironment(), request.billingCodeName, std::cout,
                                std::cerr);
    case Kind::kExportCsv:
    case Kind::kExportVcard:
      return custaddr::RunExport(
          custaddr::DriveMap::FromEnvironment(), request.billingCodeName,
          request.kind == Kind::kExportCsv ? custaddr::ExportFormat::kCsv : custaddr::ExportFormat::kVcard,
          std::cout, std::cerr);
    case Kind::kImportCsv:
    case Kind::kImportVcard: {
      const custaddr::ImportRequest import{
          request.kind == Kind::kImportCsv ? custaddr::ImportFormat::kCsv : custaddr::ImportFormat::kVcard,
          request.billingCodeName, request.importFile, request.dryRun, request.encoding};
      return custaddr::RunImport(custaddr::DriveMap::FromEnvironment(), import, std::cin, std::cerr);
    }
  }
  return kUsageStatus;
}

// Nothing when the module itself is to run.
std::optional<int> RunTool(const custaddr::ToolRequest& request) {
  if (request.kind == custaddr::ToolRequest::Kind::kRunModule) return std::nullopt;
  try {
    return ClosedOutput(RunToolCommand(request));
  } catch (const std::exception& error) {
    // No input may end a tool without a word: what no command handles is told here.
    std::cerr << "custaddr: " << error.what() << "\n";
    return custaddr::tool_status::kNotReadable;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Only the character type, so the command line is read in the terminal's
  // encoding by the tools as by the module; the number texts keep their DOS form.
  std::setlocale(LC_CTYPE, "");
  const custaddr::ToolRequest request = custaddr::ParseToolOptions(argc, argv);
  if (const std::optional<int> status = RunTool(request)) return *status;
  // Escape sequences written into a pipe or a file would only garble it.
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::cerr << "custaddr: the module needs a terminal on standard input and output "
                 "(--check, --export and --import work without one; see --help)\n";
    return kUsageStatus;
  }
  try {
    return Run(request.tailWords);
  } catch (const std::exception& error) {
    // The terminal is restored by the time this runs: the message stays readable.
    std::cerr << "custaddr: " << error.what() << "\n";
    return 1;
  } catch (...) {
    // Caught, so that the stack unwinds and the terminal is restored all the same.
    std::cerr << "custaddr: an unknown failure\n";
    return 1;
  }
}
