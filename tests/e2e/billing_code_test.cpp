#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/module_folder.h"
#include "support/client_fixture.h"

namespace custaddr::e2e {
namespace {

using test::AddressHeaderBytes;
using test::AddressRecordBytes;
using test::AgeingHeaderBytes;
using test::KeyHeaderBytes;
using test::KeyRecordBytes;
using test::ZeroRecord;

constexpr std::size_t kKeyRecordLength = 57;

// Opens the billing code name from the opening screen as an operator does.
void OpenFromThePrompt(PtySession& session, std::string_view typed) {
  ASSERT_TRUE(session.WaitForText("CUSTOMER ADDRESS MODULE")) << session.Dump();
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("Billing Code File Name: ")) << session.Dump();
  session.Send(typed);
  session.Send("\r");
}

// CUSTADDR_DRIVE_B names a folder that is not there: the opening reports
// the drive not ready, and no dialogue offers to make files on it.
TEST(BillingCodeTest, ADriveWhoseFolderIsMissingIsError71AtOnce) {
  struct Case {
    std::vector<std::string> arguments;
    const char* typed;  // at the billing code name prompt, when nothing is handed over
    const char* errorLine;
  };
  const Case kCases[] = {{{"DEMO"}, "", "*** ERROR NO.  71  AT LINE NO.  70  ***"},
                         {{}, "demo", "*** ERROR NO.  71  AT LINE NO.  60  ***"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    ModuleFolder folder;
    folder.temp.Write("DISKDRVE", "B\r\n");
    folder.environment = {{"CUSTADDR_DRIVE_B", (folder.temp.path() / "missing").string()}};
    const auto session = folder.Start(c.arguments);
    if (c.arguments.empty()) OpenFromThePrompt(*session, c.typed);
    ASSERT_TRUE(session->WaitForText(c.errorLine)) << session->Dump();
    EXPECT_EQ(session->Text(1, 15, static_cast<int>(std::string_view(c.errorLine).size())), c.errorLine);
    ASSERT_TRUE(session->WaitForText("   X  EXIT To The Operating System")) << session->Dump();
    session->Send("X");
    ASSERT_TRUE(session->WaitForExit()) << session->Dump();
    EXPECT_FALSE(std::filesystem::exists(folder.temp.path() / "missing"));
  }
}

TEST(BillingCodeTest, ExitFromTheModuleMenuWritesTheKeyFileInNameOrder) {
  ModuleFolder folder;
  const test::TempFolder& files = folder.temp;
  files.Write("DISKDRVE", "B\r\n");
  files.Write("DEMO.TOT", "");
  files.Write("DEMO0.CDE", "");
  // Key file marked unsorted on disk, its names out of order.
  files.Write("DEMO.KEY", KeyHeaderBytes(" 4", 4, "U ") + KeyRecordBytes("SMITH", 2, 3) +
                              KeyRecordBytes("ADAMS", 3, 4) + KeyRecordBytes("JONES", 4, 5));
  files.Write("DEMO.ADD", AddressHeaderBytes(" 4", " 3") + AddressRecordBytes("SMITH LTD") +
                              AddressRecordBytes("ADAMS LTD") + AddressRecordBytes("JONES LTD"));
  files.Write("DEMO.AGE", AgeingHeaderBytes(" 5", " 3", " 1") + ZeroRecord(96) + ZeroRecord(96) +
                              ZeroRecord(96) + ZeroRecord(96));
  files.Write("DEMO.SUM", ZeroRecord(114));
  const auto session = folder.Start();

  OpenFromThePrompt(*session, "demo");
  ASSERT_TRUE(session->WaitForText("A  ADD New Names & Addresses")) << session->Dump();
  session->Send("X");
  const auto status = session->WaitForExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);

  // The rewrite's closing message stays readable after the program has ended.
  EXPECT_EQ(session->Text(2, 15, 25), " --- NEW FILE WRITTEN ---") << session->Dump();
  const std::string key = files.Read("DEMO.KEY");
  ASSERT_GE(key.size(), 4 * kKeyRecordLength);
  EXPECT_EQ(key.substr(0, 16), KeyHeaderBytes(" 4", 4, "S ").substr(0, 16));
  EXPECT_EQ(key.substr(1 * kKeyRecordLength, kKeyRecordLength), KeyRecordBytes("ADAMS", 3, 4));
  EXPECT_EQ(key.substr(2 * kKeyRecordLength, kKeyRecordLength), KeyRecordBytes("JONES", 4, 5));
  EXPECT_EQ(key.substr(3 * kKeyRecordLength, kKeyRecordLength), KeyRecordBytes("SMITH", 2, 3));
}

TEST(BillingCodeTest, MissingSubtotalsFileHandsOverToSumvox) {
  ModuleFolder folder;
  folder.temp.Write("DISKDRVE", "B\r\n");
  folder.AddStandIn("SUMVOX");
  const auto session = folder.Start();

  OpenFromThePrompt(*session, "DEMO");
  constexpr std::string_view kFirstLine = "*** YOUR FILE OF SUBTOTALS 'B:DEMO.TOT' NOT FOUND! ***";
  ASSERT_TRUE(session->WaitForText("  -----  PRESS RETURN NOW -----")) << session->Dump();
  ASSERT_TRUE(session->WaitForText(kFirstLine)) << session->Dump();
  EXPECT_EQ(session->Text(5, 15, static_cast<int>(kFirstLine.size())), kFirstLine) << session->Dump();
  EXPECT_FALSE(folder.Marker("SUMVOX"));

  session->Send("\r");
  const auto status = session->WaitForExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(folder.Marker("SUMVOX"), folder.MarkerOfThisFolder("SUMVOX"));
}

}  // namespace
}  // namespace custaddr::e2e
