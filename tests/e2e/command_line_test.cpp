#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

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
  EXPECT_EQ(help.output.rfind("Usage: custaddr [BILLING-CODE-NAME [BILLING-NAME]]\n", 0), 0u) << help.output;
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

}  // namespace
}  // namespace custaddr::e2e
