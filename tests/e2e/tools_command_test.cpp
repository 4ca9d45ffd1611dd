// The machine-side commands of the built and the installed program, run
// outside a terminal as a script would run them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/module_folder.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::e2e {
namespace {

struct Finished {
  std::string out;
  std::string err;
  int status = -1;
};

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Runs a shell command in `folder` with standard input from /dev/null and
// standard output into a pipe.
Finished RunIn(const std::filesystem::path& folder, const std::string& command) {
  Finished finished;
  const std::filesystem::path errFile = folder / "stderr.txt";
  const std::string line =
      "cd " + Quote(folder.string()) + " && " + command + " </dev/null 2>" + Quote(errFile.string());
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return finished;
  std::array<char, 4096> chunk{};
  std::size_t count = 0;
  while ((count = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    finished.out.append(chunk.data(), count);
  const int status = pclose(pipe);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errFile);
  std::ostringstream text;
  text << err.rdbuf();
  finished.err = text.str();
  std::filesystem::remove(errFile);
  return finished;
}

// A folder holding DISKDRVE and billing code ACME.
class BillingCodeFolder {
 public:
  BillingCodeFolder() { test::WriteBillingCode(harness, "ACME", {"SMITH", "JONES"}, "U "); }
  const std::filesystem::path& path() const { return harness.folder.path(); }
  test::Harness harness;
};

TEST(ToolsCommandTest, WithoutATerminalTheModuleRefusesToStart) {
  const BillingCodeFolder folder;
  for (const char* arguments : {"", " ACME", " ACME SMITH"}) {
    const Finished run = RunIn(folder.path(), Quote(CUSTADDR_BINARY) + arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.out, "") << "nothing may be drawn into the pipe";
    // It names every command that does work here.
    EXPECT_EQ(run.err,
              "custaddr: the module needs a terminal on standard input and output "
              "(--check, --export and --import work without one; see --help)\n");
  }
}

// The demo writer answers a word with its usage and writes nothing.
TEST(ToolsCommandTest, TheDemoWriterAnswersHelpAndWritesNothing) {
  const struct {
    const char* arguments;
    int status;
    bool usageOnStandardOutput;
  } kCases[] = {{" --help", 0, true}, {" -h", 0, true}, {" --frobnicate", 2, false}, {" DEMO", 2, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments);
    const test::TempFolder folder;
    const Finished run = RunIn(folder.path(), Quote(CUSTADDR_DEMO_BINARY) + c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE((c.usageOnStandardOutput ? run.out : run.err).find("Usage: custaddr-demo") !=
                std::string::npos)
        << run.out << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "DEMO.KEY"));
  }
}

TEST(ToolsCommandTest, AnUnknownOptionIsRefusedWithAShortUsage) {
  const BillingCodeFolder folder;
  const Finished run = RunIn(folder.path(), Quote(CUSTADDR_BINARY) + " --frobnicate");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "custaddr: unknown option --frobnicate\n"
            "Usage: custaddr [--] [BILLING-CODE-NAME [BILLING-NAME]]\n"
            "Try 'custaddr --help' for the options and the settings.\n");
}

// A full disk under standard output: one message, status 2, and no word of
// success.
TEST(ToolsCommandTest, OutputThatCannotBeWrittenEndsWithStatus2) {
  const BillingCodeFolder folder;
  for (const char* arguments :
       {" --help", " -h", " --version", " --check ACME", " --export=csv ACME", " --export=vcard ACME"}) {
    const Finished run = RunIn(folder.path(), Quote(CUSTADDR_BINARY) + arguments + " >/dev/full");
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err, "custaddr: cannot write to standard output: No space left on device\n") << arguments;
  }
}

// The manual page as the formatters and the linter read it: no warning.
TEST(ToolsCommandTest, TheManualPageHasNoFormattingFault) {
  const BillingCodeFolder folder;
  const std::string page = Quote(CUSTADDR_MANUAL_PAGE);
  for (const std::string& lint : {"groff -ww -man -z " + page, "mandoc -Tlint -W warning " + page}) {
    const Finished run = RunIn(folder.path(), lint);
    EXPECT_EQ(run.status, 0) << lint;
    EXPECT_EQ(run.err, "") << lint;
  }
}

TEST(ToolsCommandTest, CheckAndExportThroughAPipe) {
  const BillingCodeFolder folder;
  const Finished check = RunIn(folder.path(), Quote(CUSTADDR_BINARY) + " --check ACME");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "ACME: consistent (2 billing names, 2 addresses, 2 ageing records)\n");

  const Finished csv = RunIn(folder.path(), Quote(CUSTADDR_BINARY) + " --export=csv ACME");
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_NE(csv.out.find("\r\nJONES,JONES LTD,"), std::string::npos) << csv.out;
  EXPECT_LT(csv.out.find("\r\nJONES,"), csv.out.find("\r\nSMITH,")) << "name order";

  const Finished missing = RunIn(folder.path(), Quote(CUSTADDR_BINARY) + " --export=vcard NOSUCH");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("B:NOSUCH.ADD"), std::string::npos) << missing.err;
}

// A module running on the billing code holds its lock; the check, another
// process, only tests it and counts the module's work file as its work in
// progress, which it reports as a fault while no module runs.
TEST(ToolsCommandTest, CheckBesideARunningModuleCountsItsWorkAsNoFault) {
  ModuleFolder folder;
  ASSERT_TRUE(folder.PrepareDemo());
  folder.temp.Write("NEWAGEXX.AGE", "");
  const std::string check = Quote(CUSTADDR_BINARY) + " --check DEMO";
  const Finished alone = RunIn(folder.temp.path(), check);
  EXPECT_EQ(alone.status, 1) << alone.out << alone.err;
  EXPECT_NE(alone.out.find("B:NEWAGEXX.AGE: the ageing file compaction was left unfinished"),
            std::string::npos)
      << alone.out;

  const auto session = folder.Start();
  ASSERT_TRUE(session->WaitForText("RETURN  To Continue")) << session->Dump();
  session->Send("\r");
  ASSERT_TRUE(session->WaitForText("Billing Code File Name: ")) << session->Dump();
  session->Send("demo\r");
  ASSERT_TRUE(session->WaitForText("L  LOOK At/Change/Delete Addresses")) << session->Dump();
  const Finished beside = RunIn(folder.temp.path(), check);
  EXPECT_EQ(beside.status, 0) << beside.out << beside.err;
  EXPECT_NE(beside.out.find("DEMO: in use by another run (a module or an import); what it has in hand is not "
                            "counted\n"
                            "B:NEWAGEXX.AGE: the ageing file compaction is in progress in the other run"),
            std::string::npos)
      << beside.out;
  EXPECT_NE(beside.out.find("DEMO: consistent ("), std::string::npos) << beside.out;
}

// The import from a file and from standard input, as a script runs it:
// ACME's export goes into a new billing code and comes out the same.
TEST(ToolsCommandTest, ImportFromAFileAndFromStandardInput) {
  const BillingCodeFolder folder;
  folder.harness.folder.Write("NEWCO.TOT", "");
  folder.harness.folder.Write("NEWCO0.CDE", "");
  const std::string binary = Quote(CUSTADDR_BINARY);
  const Finished csv = RunIn(folder.path(), binary + " --export=csv ACME > acme.csv");
  ASSERT_EQ(csv.status, 0) << csv.err;

  const Finished dry = RunIn(folder.path(), binary + " --import=csv --dry-run NEWCO acme.csv");
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_TRUE(
      dry.err.ends_with("custaddr: dry run: 2 clients would be imported into NEWCO, 0 refused; "
                        "nothing written\n"))
      << dry.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "NEWCO.KEY"));

  const Finished imported = RunIn(folder.path(), binary + " --import=csv NEWCO acme.csv");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err,
            "custaddr: NEWCO has no client files: made them\n"
            "custaddr: 2 clients imported into NEWCO, 0 refused\n");
  EXPECT_EQ(RunIn(folder.path(), binary + " --export=csv NEWCO").out, folder.harness.folder.Read("acme.csv"));

  // Again from standard input: every client is there already.
  const Finished again = RunIn(folder.path(), "{ " + binary + " --import=csv NEWCO - < acme.csv; }");
  EXPECT_EQ(again.status, 1) << again.err;
  EXPECT_NE(again.err.find("(standard input): row 2: refused: billing name JONES already exists\n"),
            std::string::npos)
      << again.err;
  EXPECT_TRUE(again.err.ends_with("custaddr: 0 clients imported into NEWCO, 2 refused\n")) << again.err;
  EXPECT_EQ(RunIn(folder.path(), binary + " --check NEWCO").status, 0);

  const Finished missing = RunIn(folder.path(), binary + " --import=vcard NEWCO no-such-file");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "custaddr: cannot read no-such-file: No such file or directory\n");
}

// A module running on the billing code holds its lock: the import, another
// process, meets it as a second operator would, and writes nothing.
TEST(ToolsCommandTest, ImportBesideARunningModuleIsRefusedWith70) {
  ModuleFolder folder;
  ASSERT_TRUE(folder.PrepareDemo());
  folder.temp.Write("new.csv", "Billing Name,Name\r\nNEWONE,New One Ltd\r\n");
  const auto session = folder.Start();
  ASSERT_TRUE(session->WaitForText("RETURN  To Continue")) << session->Dump();
  session->Send("\r");
  ASSERT_TRUE(session->WaitForText("Billing Code File Name: ")) << session->Dump();
  session->Send("demo\r");
  ASSERT_TRUE(session->WaitForText("L  LOOK At/Change/Delete Addresses")) << session->Dump();
  const std::string key = folder.temp.Read("DEMO.KEY");
  const Finished beside = RunIn(folder.temp.path(), Quote(CUSTADDR_BINARY) + " --import=csv DEMO new.csv");
  EXPECT_EQ(beside.status, 2) << beside.err;
  EXPECT_NE(beside.err.find("DEMO.KEY is locked: another run holds the billing code (DOS error 70)"),
            std::string::npos)
      << beside.err;
  EXPECT_EQ(folder.temp.Read("DEMO.KEY"), key);
}

// cmake --install into a temporary prefix gives the program in bin/, its
// manual page in share/man/man1/, its bash completion in
// share/bash-completion/completions/ and the guides the page names in
// share/doc/custaddr/; the program and the page work from there.
TEST(ToolsCommandTest, InstallPutsTheProgramAndTheManualPageInThePrefix) {
  const test::TempFolder prefix;
  const Finished install =
      RunIn(prefix.path(), Quote(CUSTADDR_CMAKE) + " --install " + Quote(CUSTADDR_BUILD_DIR) + " --prefix " +
                               Quote(prefix.path().string()));
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const std::filesystem::path program = prefix.path() / "bin" / "custaddr";
  const std::filesystem::path page = prefix.path() / "share" / "man" / "man1" / "custaddr.1";
  ASSERT_TRUE(std::filesystem::exists(program));
  ASSERT_TRUE(std::filesystem::exists(page));
  EXPECT_TRUE(
      std::filesystem::exists(prefix.path() / "share" / "bash-completion" / "completions" / "custaddr"));
  for (const char* guide : {"operator.md", "administrator.md", "developer.md"})
    EXPECT_TRUE(std::filesystem::exists(prefix.path() / "share" / "doc" / "custaddr" / guide)) << guide;

  const BillingCodeFolder folder;
  const Finished help = RunIn(folder.path(), Quote(program.string()) + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--export=vcard"), std::string::npos) << help.out;
  const Finished check = RunIn(folder.path(), Quote(program.string()) + " --check ACME");
  EXPECT_EQ(check.status, 0) << check.err;

  const Finished manual = RunIn(
      prefix.path(), "MANWIDTH=80 MANPAGER=cat MANPATH=" + Quote((prefix.path() / "share" / "man").string()) +
                         " man custaddr");
  ASSERT_EQ(manual.status, 0) << manual.err;
  for (const char* section : {"SYNOPSIS", "OPTIONS", "SETTINGS", "FILES", "EXIT STATUS", "SIGNALS", "--check",
                              "--export=csv", "CUSTADDR_DRIVE_A", "SIGTERM", "share/doc/custaddr"}) {
    EXPECT_NE(manual.out.find(section), std::string::npos) << section;
  }
}

}  // namespace
}  // namespace custaddr::e2e
