#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/module_folder.h"
#include "support/client_fixture.h"

namespace custaddr::e2e {
namespace {

using namespace std::chrono_literals;
using test::AddressHeaderBytes;
using test::AddressRecordBytes;
using test::AgeingHeaderBytes;
using test::KeyHeaderBytes;
using test::KeyRecordBytes;
using test::Padded;
using test::ZeroRecord;

const std::string kZone(14, ' ');

// DEMO with three clients, sorted.
void WriteDemo(const test::TempFolder& files) {
  files.Write("DISKDRVE", "B\r\n");
  files.Write("DEMO.TOT", "");
  files.Write("DEMO0.CDE", "");
  files.Write("DEMO.KEY", KeyHeaderBytes(" 4", 4, "S ") + KeyRecordBytes("ADAMS", 2, 3) +
                              KeyRecordBytes("JONES", 3, 4) + KeyRecordBytes("SMITH", 4, 5));
  files.Write("DEMO.ADD", AddressHeaderBytes(" 4", " 3") + AddressRecordBytes("ADAMS LTD") +
                              AddressRecordBytes("JONES LTD") + AddressRecordBytes("SMITH LTD"));
  files.Write("DEMO.AGE", AgeingHeaderBytes(" 5", " 3", " 1") + ZeroRecord(96) + ZeroRecord(96) +
                              ZeroRecord(96) + ZeroRecord(96));
  files.Write("DEMO.SUM", ZeroRecord(114));
}

const std::string kNameList = kZone + Padded("ADAMS", 12) + "\r\n" + kZone + Padded("JONES", 12) + "\r\n" +
                              kZone + Padded("SMITH", 12) + "\r\n\f\r\n";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// From the opening screen to the print menu of DEMO.
void OpenPrintMenu(PtySession& session) {
  ASSERT_TRUE(session.WaitForText("CUSTOMER ADDRESS MODULE")) << session.Dump();
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("Billing Code File Name: ")) << session.Dump();
  session.Send("DEMO\r");
  ASSERT_TRUE(session.WaitForText("P  PRINT Addresses")) << session.Dump();
  session.Send("p");
  ASSERT_TRUE(session.WaitForText("  B  Print BILLING Names Continuously")) << session.Dump();
}

// The billing-name list from the print menu, back at the print menu.
void PrintBillingNames(PtySession& session, std::string_view choice) {
  session.Send(choice);
  ASSERT_TRUE(session.WaitForText("*** SET PAPER, TURN ON PRINTER.  PRESS RETURN WHEN READY ***"))
      << session.Dump();
  session.Send("\r");
  ASSERT_TRUE(session.WaitFor([&] {
    return session.Row(2).starts_with("  C  Print Addresses CONTINUOUSLY");
  })) << session.Dump();
}

void LeaveModule(PtySession& session) {
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("X  EXIT To The Operating System")) << session.Dump();
  session.Send("X");
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(status->code, 0);
}

TEST(PrintingTest, BillingNameListIntoThePrinterFile) {
  ModuleFolder folder;
  WriteDemo(folder.temp);
  const auto session = folder.Start();
  OpenPrintMenu(*session);
  PrintBillingNames(*session, "B");
  EXPECT_EQ(ReadFile(folder.PrinterFile()), kNameList) << "the file holds the printout once it has ended";
  PrintBillingNames(*session, "b");
  LeaveModule(*session);
  EXPECT_EQ(ReadFile(folder.PrinterFile()), kNameList + kNameList) << "appended";
}

TEST(PrintingTest, AddressPrintoutFromTheLookUpIntoThePrinterFile) {
  ModuleFolder folder;
  WriteDemo(folder.temp);
  const auto session = folder.Start();
  OpenPrintMenu(*session);
  session->Send("c");
  ASSERT_TRUE(session->WaitForText("NAME To Look For Or Print")) << session->Dump();
  session->Send("jo\r");
  ASSERT_TRUE(session->WaitForText("Print Phone #'s & Everything, E, Or Only Address, O ?"))
      << session->Dump();
  session->Send("o");
  ASSERT_TRUE(session->WaitForText("PRESS RETURN WHEN READY")) << session->Dump();
  session->Send("\r");
  ASSERT_TRUE(session->WaitFor([&] {
    return session->Row(2).starts_with("  C  Print Addresses CONTINUOUSLY");
  })) << session->Dump();
  LeaveModule(*session);

  // JONES and SMITH in form O: the five address lines and two blank ones each.
  const auto block = [](std::string_view name) {
    return kZone + Padded(std::string(name) + " LTD", 28) + "\r\n" + kZone + Padded("1 MAIN STREET", 25) +
           "\r\n" + kZone + Padded("SPRINGFIELD", 25) + "\r\n" + kZone + Padded("", 25) + "\r\n" + kZone +
           Padded("", 25) + "\r\n \r\n \r\n";
  };
  EXPECT_EQ(ReadFile(folder.PrinterFile()), block("JONES") + block("SMITH") + "\f\r\n");
}

// A stand-in for lp: each run keeps what it receives as a job file of its own.
std::filesystem::path AddJobRecorder(const ModuleFolder& folder) {
  const std::filesystem::path jobs = folder.temp.path() / "jobs";
  std::filesystem::create_directories(jobs);
  const std::filesystem::path recorder = folder.temp.path() / "record-job";
  std::ofstream(recorder) << "#!/bin/sh\nn=$(ls \"$1\" | wc -l)\ncat > \"$1/job-$((n + 1))\"\n";
  std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
  return jobs;
}

TEST(PrintingTest, EachPrintoutIsOneJobOfThePrinterCommand) {
  ModuleFolder folder;
  WriteDemo(folder.temp);
  const std::filesystem::path jobs = AddJobRecorder(folder);
  folder.printer = "|'" + (folder.temp.path() / "record-job").string() + "' '" + jobs.string() + "'";
  const auto session = folder.Start();
  OpenPrintMenu(*session);
  PrintBillingNames(*session, "B");
  PrintBillingNames(*session, "P");
  LeaveModule(*session);

  EXPECT_EQ(ReadFile(jobs / "job-1"), kNameList);
  EXPECT_EQ(ReadFile(jobs / "job-2"), kNameList);
  EXPECT_FALSE(std::filesystem::exists(jobs / "job-3"));
}

// DEMO with 999 clients, CLIENT0001 to CLIENT0999.
void WriteLargeDemo(const test::TempFolder& files) {
  constexpr int kClients = 999;
  files.Write("DISKDRVE", "B\r\n");
  files.Write("DEMO.TOT", "");
  files.Write("DEMO0.CDE", "");
  std::string key = KeyHeaderBytes(" 1000", kClients + 1, "S ");
  std::string address = AddressHeaderBytes(" 1000", " 999");
  std::string ageing = AgeingHeaderBytes(" 1001", " 999", " 1") + ZeroRecord(96);
  for (int i = 1; i <= kClients; ++i) {
    std::string name = std::to_string(i);
    name.insert(0, 4 - name.size(), '0');
    key += KeyRecordBytes("CLIENT" + name, i + 1, i + 2);
    address += AddressRecordBytes("CLIENT " + name);
    ageing += ZeroRecord(96);
  }
  files.Write("DEMO.KEY", key);
  files.Write("DEMO.ADD", address);
  files.Write("DEMO.AGE", ageing);
  files.Write("DEMO.SUM", ZeroRecord(114));
}

// The billing-name list of the 999 clients, page by page.
std::string LargeNameList() {
  std::string whole;
  for (int i = 1; i <= 999; ++i) {
    std::string name = std::to_string(i);
    name.insert(0, 4 - name.size(), '0');
    whole += kZone + "CLIENT" + name + "  \r\n";
    if (i % 54 == 0) whole += " \r\n" + std::string(31, ' ') + " " + std::to_string(i / 54) + " \r\n\f\r\n";
  }
  return whole;
}

TEST(PrintingTest, TheAbortHintIsOnTheScreenWhileASlowCommandPrints) {
  ModuleFolder folder;
  WriteLargeDemo(folder.temp);
  const std::filesystem::path out = folder.temp.path() / "slow.out";
  const std::filesystem::path go = folder.temp.path() / "go";
  // The command takes its input only once the test lets it go on.
  folder.printer = "|while [ ! -e '" + go.string() + "' ]; do sleep 0.05; done; cat > '" + out.string() + "'";
  const auto session = folder.Start();
  OpenPrintMenu(*session);
  session->Send("B");
  ASSERT_TRUE(session->WaitForText("PRESS RETURN WHEN READY")) << session->Dump();
  session->Send("\r");
  EXPECT_TRUE(session->WaitFor([&] {
    return session->Row(1).starts_with(kZone + "Press  A  To Abort Print");
  })) << session->Dump();
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(session->Row(1).starts_with(kZone + "Press  A  To Abort Print")) << "still printing";
  std::ofstream(go) << "";
  ASSERT_TRUE(session->WaitFor([&] {
    return session->Row(2).starts_with("  C  Print Addresses CONTINUOUSLY");
  })) << session->Dump();
  EXPECT_EQ(ReadFile(out), LargeNameList() + "\f\r\n");
  LeaveModule(*session);
}

TEST(PrintingTest, AKeyTypedWhileASlowCommandPrintsAbandonsThePrintout) {
  ModuleFolder folder;
  WriteLargeDemo(folder.temp);
  const std::filesystem::path out = folder.temp.path() / "slow.out";
  // A printer that takes a line every few milliseconds.
  folder.printer =
      "|while IFS= read -r line; do printf '%s\\n' \"$line\"; sleep 0.003; done > '" + out.string() + "'";
  const auto session = folder.Start();
  OpenPrintMenu(*session);
  session->Send("B");
  ASSERT_TRUE(session->WaitForText("PRESS RETURN WHEN READY")) << session->Dump();
  session->Send("\r");
  ASSERT_TRUE(session->WaitForText("Press  A  To Abort Print")) << session->Dump();
  // By now the module waits for the command to take the next page.
  std::this_thread::sleep_for(300ms);
  session->Send("a");
  ASSERT_TRUE(session->WaitFor(
      [&] { return session->Row(2).starts_with("  C  Print Addresses CONTINUOUSLY"); }, 10000ms))
      << session->Dump();
  LeaveModule(*session);

  // What was printed is the start of the whole list, cut after the page the key stopped.
  const std::string whole = LargeNameList();
  const std::string printed = ReadFile(out);
  EXPECT_TRUE(whole.starts_with(printed));
  EXPECT_GT(printed.size(), 54 * 28u) << "the command took a page or more before the key";
  EXPECT_LT(printed.size(), whole.size() / 2) << "stopped well before the end";
}

TEST(PrintingTest, APrinterErrorShowsTheErrorLineAndLeavesTheClientFilesAlone) {
  struct Case {
    const char* what;
    std::string printer;  // relative to the folder when it does not start with "|"
    int error;
  };
  const Case kCases[] = {
      {"a printer file that is a folder", "a-folder", 24},
      {"a command that ends before taking the printout", "|true", 25},
      {"a command that is not there", "|custaddr-no-such-printer", 24},
      {"a printer file on a full disk", "/dev/full", 27},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ModuleFolder folder;
    WriteDemo(folder.temp);
    std::filesystem::create_directories(folder.temp.path() / "a-folder");
    folder.printer = c.printer.starts_with('|') || c.printer.starts_with('/')
                         ? c.printer
                         : (folder.temp.path() / c.printer).string();
    std::string before;
    for (const char* name : {"DEMO.KEY", "DEMO.ADD", "DEMO.AGE", "DEMO.SUM"})
      before += folder.temp.Read(name);
    const auto session = folder.Start();
    OpenPrintMenu(*session);
    session->Send("B");
    ASSERT_TRUE(session->WaitForText("PRESS RETURN WHEN READY")) << session->Dump();
    session->Send("\r");
    const std::string errorLine = "*** ERROR NO.  " + std::to_string(c.error) + "  AT LINE NO.  720  ***";
    ASSERT_TRUE(session->WaitForText(errorLine)) << session->Dump();
    EXPECT_EQ(session->Text(1, 15, static_cast<int>(errorLine.size())), errorLine);
    ASSERT_TRUE(session->WaitForText("   X  EXIT To The Operating System")) << session->Dump();
    session->Send("X");
    ASSERT_TRUE(session->WaitForExit()) << session->Dump();
    std::string after;
    for (const char* name : {"DEMO.KEY", "DEMO.ADD", "DEMO.AGE", "DEMO.SUM"}) after += folder.temp.Read(name);
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace custaddr::e2e
