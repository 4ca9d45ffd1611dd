#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/module_folder.h"

namespace custaddr::e2e {
namespace {

struct Finished {
  std::string output;
  int status = -1;
};

// Runs the program outside a terminal: --help and --version need none.
Finished RunWithoutTerminal(const std::string& argument) {
  Finished finished;
  const std::string command = std::string("'") + CUSTADDR_BINARY + "' " + argument + " </dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return finished;
  std::array<char, 512> chunk{};
  std::size_t count = 0;
  while ((count = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    finished.output.append(chunk.data(), count);
  const int status = pclose(pipe);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

TEST(CommandLineTest, HelpNamesTheSettingsAndEndsAtOnce) {
  const Finished help = RunWithoutTerminal("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: custaddr [--] [BILLING-CODE-NAME [BILLING-NAME]]\n", 0), 0u)
      << help.output;
  for (const char* setting : {"CUSTADDR_DRIVE_A", "CUSTADDR_PROGRAMS", "CUSTADDR_PRINTER",
                              "CUSTADDR_PRINTER_ENCODING", "DISKDRVE"}) {
    EXPECT_NE(help.output.find(setting), std::string::npos) << setting;
  }
}

TEST(CommandLineTest, VersionPrintsTheVersionAndEndsAtOnce) {
  const Finished version = RunWithoutTerminal("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("custaddr ") + CUSTADDR_VERSION + "\n");
}

// The words of the command line that begin with "-", in a terminal.
TEST(CommandLineTest, WordsBeginningWithADashAreOptionsUntilTheEndOfTheOptions) {
  const struct {
    std::vector<std::string> arguments;
    const char* shown;
    int status;  // -1: runs on
  } kCases[] = {
      {{"-h"}, "See custaddr(1).", 0},  // the end of the help
      {{"--help"}, "See custaddr(1).", 0},
      {{"-x"}, "custaddr: unknown option -x", 2},
      {{"--bogus"}, "custaddr: unknown option --bogus", 2},
      {{"ACME", "-h"}, "custaddr: an option comes first: -h", 2},
      {{"--"}, "CUSTOMER ADDRESS MODULE", -1},
      {{"--", "-H"}, "O To Open New File or RETURN to Re-enter Name", -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments.back() : ""));
    ModuleFolder folder;
    folder.temp.Write("DISKDRVE", "B\r\n");
    const auto session = folder.Start(c.arguments);
    ASSERT_TRUE(session->WaitForText(c.shown)) << session->Dump();
    if (c.status < 0) continue;
    const auto status = session->WaitForExit();
    ASSERT_TRUE(status.has_value()) << session->Dump();
    EXPECT_EQ(status->code, c.status);
    // A refused word gets the short usage, not the whole help.
    if (c.status != 0) {
      EXPECT_FALSE(session->WaitForText("CUSTADDR_DRIVE_A", milliseconds(0))) << session->Dump();
    }
  }
}

// "O" on the missing-file dialogue of a name handed over after "--" creates
// the files of that name.
TEST(CommandLineTest, ANameAfterTheEndOfTheOptionsIsTheBillingCodeName) {
  ModuleFolder folder;
  folder.temp.Write("DISKDRVE", "B\r\n");
  const auto session = folder.Start({"--", "-H"});
  ASSERT_TRUE(session->WaitForText("O To Open New File or RETURN to Re-enter Name")) << session->Dump();
  session->Send("O");
  ASSERT_TRUE(session->WaitForText("*** YOUR FILE B:-H.KEY NOT FOUND ***")) << session->Dump();
  session->Send("O");
  const auto allFour = [&] {
    return std::ranges::all_of(std::array{"-H.ADD", "-H.KEY", "-H.AGE", "-H.SUM"},
                               [&](const char* file) { return folder.temp.Exists(file); });
  };
  EXPECT_TRUE(session->WaitFor(allFour)) << session->Dump();
}

// A terminal the screens cannot be drawn on ends at once with the reason and
// the setting to change, as an unknown one does.
TEST(CommandLineTest, ATerminalThatCannotPlaceTheCursorIsRefused) {
  const struct {
    const char* term;
    const char* reason;
  } kCases[] = {
      {"dumb", "custaddr: the terminal type \"dumb\" (TERM) cannot place the cursor"},
      {"no-such-terminal", "custaddr: the terminal type \"no-such-terminal\" (TERM) is unknown"},
      {"", "custaddr: TERM is not set"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.term);
    ModuleFolder folder;
    folder.temp.Write("DISKDRVE", "B\r\n");
    folder.environment = {{"TERM", c.term}};
    const auto session = folder.Start();
    const auto status = session->WaitForExit();
    ASSERT_TRUE(status.has_value()) << session->Dump();
    EXPECT_EQ(status->code, 1);
    EXPECT_TRUE(session->WaitForText(c.reason, milliseconds(0))) << session->Dump();
    EXPECT_TRUE(session->WaitForText("set TERM to the type of the terminal", milliseconds(0)))
        << session->Dump();
    EXPECT_FALSE(session->WaitForText("CUSTOMER ADDRESS MODULE", milliseconds(0))) << session->Dump();
  }
}

// NO_COLOR leaves the terminal's own colours; the attributes still show.
TEST(CommandLineTest, NoColorDrawsTheScreensWithoutColours) {
  const struct {
    const char* noColour;
    CellColour title;
  } kCases[] = {
      {"1", {-1, -1, true, false}},  // bright white on blue: bold in the terminal's colours
      {"", {15, 4, false, false}},   // empty: as if not set
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.noColour);
    ModuleFolder folder;
    folder.temp.Write("DISKDRVE", "B\r\n15\r\n1\r\n");
    folder.environment = {{"NO_COLOR", c.noColour}};
    const auto session = folder.Start();
    ASSERT_TRUE(session->WaitForText("CUSTOMER ADDRESS MODULE")) << session->Dump();
    ASSERT_TRUE(session->WaitForCursor(8, 16)) << session->Dump();
    for (const auto& [row, column] : {std::pair{2, 18}, std::pair{25, 80}}) {
      const CellColour colour = session->Colour(row, column);
      EXPECT_EQ(colour.foreground, c.title.foreground) << row << "," << column;
      EXPECT_EQ(colour.background, c.title.background) << row << "," << column;
      if (row == 2) {
        EXPECT_EQ(colour.bold, c.title.bold);
      }
    }
  }
}

// The lines the module leaves on the terminal for the next program are
// without colours too.
TEST(CommandLineTest, NoColorLeavesTheLastLinesWithoutColours) {
  ModuleFolder folder;
  folder.AddStandIn("ZENTRA");
  folder.environment = {{"NO_COLOR", "1"}};
  const auto session = folder.Start();  // no DISKDRVE: its lines, then ZENTRA
  ASSERT_TRUE(session->WaitForExit()) << session->Dump();
  ASSERT_EQ(session->Text(1, 1, 58), "  *** I CAN'T FIND YOUR DESIGNATION OF YOUR DATA DRIVE ***")
      << session->Dump();
  const CellColour colour = session->Colour(1, 6);
  EXPECT_EQ(colour.foreground, -1);
  EXPECT_EQ(colour.background, -1);
  EXPECT_TRUE(colour.bold);
}

}  // namespace
}  // namespace custaddr::e2e
