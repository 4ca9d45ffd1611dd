// The check, the exports and the imports of a billing code at the limits
// against the module's opening of it, as whole processes. The module runs in a
// pseudo-terminal of 80 x 25 from exec until its look-up prompt is on the
// screen (the billing code is open and the module waits for the operator;
// the time to the module menu after RETURN is shown too), then is
// terminated. `--check`, `--export=csv` and `--export=vcard` run from exec to
// exit with standard output into a pipe that is drained as it fills;
// `--import=csv` and `--import=vcard` add the 999 clients of those exports
// to NEWCO, a billing code without client files, from a file in the folder. The runs
// alternate, the module then the three tools, and each round gives a ratio
// tool / opening for each tool.
//
//   custaddr_tools_vs_opening [--runs N] [CUSTADDR]
//
// Every run gets the fixture written afresh into a temporary folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/harness.h"
#include "support/limits_fixture.h"
#include "whole_process/piped_run.h"
#include "whole_process/pty_session.h"
#include "whole_process/timings.h"

namespace custaddr::bench {
namespace {

constexpr milliseconds kTimeout{20000};

// The module waits for a name to look for once it has opened ACME.
constexpr std::string_view kOpened = "NAME To Look For Or Print";

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// RETURN at the look-up prompt leads to the module menu.
constexpr std::string_view kMenu = "X  EXIT To The Operating System";

struct Opening {
  double opened = 0;  // seconds from exec to the look-up prompt
  double menu = 0;    // and to the module menu after RETURN
};

void AwaitText(PtySession& session, std::string_view text) {
  if (!session.WaitForText(text, kTimeout)) {
    throw std::runtime_error("the module never showed \"" + std::string(text) + "\":\n" + session.Dump());
  }
}

Opening OpenBillingCode(const std::string& custaddr) {
  const test::TempFolder folder;
  test::WriteBillingCodeAtTheLimits(folder);
  const auto start = Clock::now();
  PtySession session({custaddr, "ACME"}, folder.path());
  AwaitText(session, kOpened);
  const auto opened = Clock::now();
  session.Send("\r");
  AwaitText(session, kMenu);
  const auto menu = Clock::now();
  session.Terminate(kTimeout);
  return {Seconds(opened - start), Seconds(menu - start)};
}

struct Tool {
  const char* name;
  std::vector<std::string> words;  // after the program
  // Whether the output is what the tool gives for the fixture.
  bool (*expected)(const PipedRun&);
  std::string input;  // the file an import reads, clients.in
  std::vector<double> seconds;
  std::vector<double> ratios;
};

PipedRun RunTool(const std::string& custaddr, const Tool& tool) {
  const test::TempFolder folder;
  test::WriteBillingCodeAtTheLimits(folder);
  folder.Write("NEWCO.TOT", "");
  folder.Write("NEWCO0.CDE", "");
  if (!tool.input.empty()) folder.Write("clients.in", tool.input);
  std::vector<std::string> command = {custaddr};
  command.insert(command.end(), tool.words.begin(), tool.words.end());
  return RunPiped(command, folder.path(), kTimeout);
}

std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

bool Consistent(const PipedRun& run) {
  return run.status == 0 && run.out.find("ACME: consistent (999 billing names") != std::string::npos;
}
bool AllRows(const PipedRun& run) {
  return run.status == 0 && Count(run.out, "\r\n") == test::kNamesAtTheLimits + 1;
}
bool AllCards(const PipedRun& run) {
  return run.status == 0 && Count(run.out, "BEGIN:VCARD\r\n") == test::kNamesAtTheLimits;
}
bool AllImported(const PipedRun& run) {
  return run.status == 0 && run.err.ends_with("custaddr: 999 clients imported into NEWCO, 0 refused\n");
}

constexpr const char* kHelp =
    "Times --check, --export=csv, --export=vcard, --import=csv and --import=vcard\n"
    "of a billing code at the limits against the module's opening of it, as whole\n"
    "processes.\n"
    "  --runs N             the rounds (default 40)\n"
    "  CUSTADDR             the program to time (default: the one built here)\n"
    "Each round is named on standard error as it ends.\n";

int Main(int argc, char** argv) {
  int runs = 40;
  std::string custaddr = CUSTADDR_BINARY;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::printf("usage: %s [--runs N] [CUSTADDR]\n\n%s", argv[0], kHelp);
      return 0;
    }
    if (argument == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!argument.starts_with("--")) {
      // Each run starts in a folder of its own, where a relative path would lead nowhere.
      custaddr = std::filesystem::absolute(argument).string();
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [CUSTADDR]\n", argv[0]);
      return 2;
    }
  }
  std::vector<Tool> tools = {
      {"--check ACME", {"--check", "ACME"}, Consistent, {}, {}, {}},
      {"--export=csv ACME", {"--export=csv", "ACME"}, AllRows, {}, {}, {}},
      {"--export=vcard ACME", {"--export=vcard", "ACME"}, AllCards, {}, {}, {}},
      {"--import=csv NEWCO", {"--import=csv", "NEWCO", "clients.in"}, AllImported, {}, {}, {}},
      {"--import=vcard NEWCO", {"--import=vcard", "NEWCO", "clients.in"}, AllImported, {}, {}, {}}};
  // One round unmeasured, which also checks what each tool gives; the
  // imports read what the exports wrote.
  OpenBillingCode(custaddr);
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const Tool& tool = tools[i];
    const PipedRun run = RunTool(custaddr, tool);
    if (i == 1 || i == 2) tools[i + 2].input = run.out;
    if (!tool.expected(run)) {
      throw std::runtime_error(std::string(tool.name) + " ended with " + std::to_string(run.status) +
                               " and gave unexpected output:\n" + run.out.substr(0, 2000) + run.err);
    }
  }
  std::vector<double> openings;
  std::vector<double> menus;
  for (int round = 0; round < runs; ++round) {
    const Opening opening = OpenBillingCode(custaddr);
    openings.push_back(opening.opened);
    menus.push_back(opening.menu);
    for (Tool& tool : tools) {
      tool.seconds.push_back(RunTool(custaddr, tool).seconds);
      tool.ratios.push_back(tool.seconds.back() / openings.back());
    }
    std::fprintf(stderr, "round %d of %d\n", round + 1, runs);
  }
  std::printf("%d rounds, alternating; whole processes, from exec\n", runs);
  PrintTimings("module opens ACME (look-up prompt)", openings, 1000, "ms");
  PrintTimings("  and RETURN to the module menu", menus, 1000, "ms");
  for (const Tool& tool : tools) {
    PrintTimings((std::string("custaddr ") + tool.name).c_str(), tool.seconds, 1000, "ms");
  }
  for (const Tool& tool : tools) {
    PrintTimings((std::string(tool.name) + " / opening, per round").c_str(), tool.ratios, 1, " ");
  }
  return 0;
}

}  // namespace
}  // namespace custaddr::bench

int main(int argc, char** argv) {
  try {
    return custaddr::bench::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
