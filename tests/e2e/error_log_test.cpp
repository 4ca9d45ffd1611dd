#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "e2e/module_folder.h"

namespace custaddr::e2e {
namespace {

constexpr const char* kMenu = "L  LOOK At/Change/Delete Addresses";

std::string ReadLog(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void OpenDemo(PtySession& session) {
  ASSERT_TRUE(session.WaitForText("RETURN  To Continue")) << session.Dump();
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("Billing Code File Name: ")) << session.Dump();
  session.Send("demo\r");
}

// At the error line: X leaves from the opening screen's key lines.
void LeaveAfterTheError(PtySession& session, int error) {
  ASSERT_TRUE(session.WaitForText("*** ERROR NO.  " + std::to_string(error) + "  AT LINE NO. "))
      << session.Dump();
  ASSERT_TRUE(session.WaitForText("   X  EXIT To The Operating System")) << session.Dump();
  session.Send("X");
  ASSERT_TRUE(session.WaitForExit()) << session.Dump();
}

// The screen shows the number and the place; the log keeps the cause too,
// one line each, and the last is repeated on standard error at the end.
TEST(ErrorLogTest, EachErrorIsALineOfTheLogWithItsCause) {
  struct Case {
    const char* what;
    std::string printer;  // CUSTADDR_PRINTER, or empty
    bool summaryFileIsAFolder;
    int error;
    std::string cause;  // a regular expression for the log line's end
  };
  const Case kCases[] = {
      {"a print command that fails, with its own message",
       "|cat >/dev/null; echo 'lp: The printer or class does not exist' >&2; exit 1", false, 25,
       "at line 720: print command cat >/dev/null; echo 'lp: The printer or class does not exist' >&2; exit "
       "1: "
       "exit status 1: lp: The printer or class does not exist"},
      {"a client file that cannot be opened, with the system's reason", "", true, 75,
       "at line [0-9]+: .*/DEMO\\.SUM: Is a directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ModuleFolder folder;
    ASSERT_TRUE(folder.PrepareDemo());
    if (c.summaryFileIsAFolder) {
      folder.temp.Remove("DEMO.SUM");
      std::filesystem::create_directory(folder.temp.path() / "DEMO.SUM");
    }
    if (!c.printer.empty()) folder.printer = c.printer;
    const std::filesystem::path log = folder.temp.path() / "custaddr.log";
    folder.environment = {{"CUSTADDR_LOG", log.string()}};
    const auto session = folder.Start();
    OpenDemo(*session);
    if (!c.printer.empty()) {
      ASSERT_TRUE(session->WaitForText(kMenu)) << session->Dump();
      session->Send("pb");
      ASSERT_TRUE(session->WaitForText("PRESS RETURN WHEN READY")) << session->Dump();
      session->Send("\r");
    }
    LeaveAfterTheError(*session, c.error);

    const std::string line = "DEMO: error " + std::to_string(c.error) + " " + c.cause;
    const std::regex expected(
        "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{4} custaddr\\[[0-9]+\\] " + line +
        "\n");
    EXPECT_TRUE(std::regex_match(ReadLog(log), expected)) << ReadLog(log);
    EXPECT_TRUE(std::regex_search(session->Output(), std::regex("custaddr: the last error: " + line)))
        << session->Output();
  }
}

TEST(ErrorLogTest, ErrorSeventyNamesTheRunHoldingTheBillingCode) {
  ModuleFolder folder;
  ASSERT_TRUE(folder.PrepareDemo());
  const std::filesystem::path log = folder.temp.path() / "custaddr.log";
  folder.environment = {{"CUSTADDR_LOG", log.string()}};
  const auto first = folder.Start();
  OpenDemo(*first);
  ASSERT_TRUE(first->WaitForText(kMenu)) << first->Dump();

  const auto second = folder.Start();
  OpenDemo(*second);
  LeaveAfterTheError(*second, 70);
  EXPECT_TRUE(std::regex_match(
      ReadLog(log),
      std::regex(".* DEMO: error 70 at line [0-9]+: .*/DEMO\\.KEY is locked: another run holds the "
                 "billing code\n")))
      << ReadLog(log);
  first->Send("x");
  EXPECT_TRUE(first->WaitForExit()) << first->Dump();
}

}  // namespace
}  // namespace custaddr::e2e
