#include <gtest/gtest.h>

#include <csignal>
#include <utility>

#include "e2e/module_folder.h"
#include "support/client_fixture.h"

namespace custaddr::e2e {
namespace {

using test::Padded;

constexpr std::size_t kKeyRecordLength = 57;
constexpr std::size_t kAddressRecordLength = 128;

void WriteSetUp(const test::TempFolder& files) {
  files.Write("DISKDRVE", "B\r\n");
  files.Write("DEMO.TOT", "");
  files.Write("DEMO0.CDE", "");
}

void OpenDemo(PtySession& session) {
  ASSERT_TRUE(session.WaitForText("CUSTOMER ADDRESS MODULE")) << session.Dump();
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("Billing Code File Name: ")) << session.Dump();
  session.Send("demo\r");
}

// New files from "O", one client written, the terminal closed on the entry
// screen of the next: the next run finds the first client as typed, accented
// letters in their CP437 form, a character CP437 lacks as its stand-in, and
// nothing of the second.
TEST(AddingTest, ClientWrittenBeforeTheTerminalClosedIsThereNextTime) {
  ModuleFolder folder;
  const test::TempFolder& files = folder.temp;
  WriteSetUp(files);
  {
    const auto session = folder.Start();
    OpenDemo(*session);
    ASSERT_TRUE(session->WaitForText("O To Open New File")) << session->Dump();
    session->Send("o");
    ASSERT_TRUE(session->WaitForText(".KEY NOT FOUND")) << session->Dump();
    session->Send("o");
    ASSERT_TRUE(session->WaitForText("Billing Name You Wish To Add?")) << session->Dump();
    session->Send("smith\r");
    ASSERT_TRUE(session->WaitForText("What's The Entry For No. 1")) << session->Dump();
    session->Send("Café Müller€\r");  // the euro sign has no CP437 form
    ASSERT_TRUE(session->WaitForText("1) Café Müller?")) << session->Dump();
    session->Send("\r");
    ASSERT_TRUE(session->WaitForText("What's The Entry For No. 2")) << session->Dump();
    session->Send("Hauptstraße 5\rq");
    ASSERT_TRUE(session->WaitForText("Billing Name You Wish To Add?")) << session->Dump();
    session->Send("jones\r");
    ASSERT_TRUE(session->WaitForText("For Billing Name:  JONES")) << session->Dump();
    session->Send("Jones Ltd");
    session->Signal(SIGHUP);
    const auto status = session->WaitForExit();
    ASSERT_TRUE(status) << session->Dump();
    EXPECT_EQ(status->code, 128 + SIGHUP);
  }
  const auto session = folder.Start();
  OpenDemo(*session);
  ASSERT_TRUE(session->WaitForText("A  ADD New Names & Addresses")) << session->Dump();
  session->Send("x");
  ASSERT_TRUE(session->WaitForExit()) << session->Dump();

  const std::string key = files.Read("DEMO.KEY");
  ASSERT_EQ(key.size(), 2 * kKeyRecordLength);
  EXPECT_EQ(key.substr(kKeyRecordLength, 14), Padded("SMITH", 12) + test::Int16(2));
  const std::string address = files.Read("DEMO.ADD");
  ASSERT_GE(address.size(), 2 * kAddressRecordLength);
  EXPECT_EQ(address.substr(kAddressRecordLength, 53),
            Padded("Caf\x82 M\x81ller?", 28) + Padded("Hauptstra\xE1"
                                                      "e 5",
                                                      25));
}

// Two clients from the module menu, the second sharing the first's address;
// after X and a new start both are found by look-up with that address.
TEST(AddingTest, ClientSharingAnAddressIsFoundWithItAfterARestart) {
  ModuleFolder folder;
  const test::TempFolder& files = folder.temp;
  WriteSetUp(files);
  files.Write("DEMO.ADD", test::AddressHeaderBytes(" 1", " 0"));
  files.Write("DEMO.KEY", test::KeyHeaderBytes("1", 1, "S "));
  {
    const auto session = folder.Start();
    OpenDemo(*session);
    ASSERT_TRUE(session->WaitForText("A  ADD New Names & Addresses")) << session->Dump();
    session->Send("a");
    ASSERT_TRUE(session->WaitForText("Billing Name You Wish To Add?")) << session->Dump();
    session->Send("smith\rSmith & Co\r\r4 Mill Lane\rq");
    ASSERT_TRUE(session->WaitForText("Billing Name You Wish To Add?")) << session->Dump();
    session->Send("smith.2\r");
    ASSERT_TRUE(session->WaitForText("Not Found But SMITH       Found")) << session->Dump();
    session->Send("c");
    ASSERT_TRUE(session->WaitForText("For Billing Name:  SMITH.2")) << session->Dump();
    session->Send("\rq\r");
    ASSERT_TRUE(session->WaitForText("A  ADD New Names & Addresses")) << session->Dump();
    session->Send("x");
    ASSERT_TRUE(session->WaitForExit()) << session->Dump();
  }
  const auto session = folder.Start();
  OpenDemo(*session);
  ASSERT_TRUE(session->WaitForText("A  ADD New Names & Addresses")) << session->Dump();
  for (const auto& [typed, name] : {std::pair{"smith.2", "SMITH.2"}, std::pair{"smith", "SMITH"}}) {
    SCOPED_TRACE(name);
    session->Send("l");
    ASSERT_TRUE(session->WaitForText("NAME To Look For Or Print")) << session->Dump();
    session->Send(std::string(typed) + "\r");
    ASSERT_TRUE(session->WaitForText("Billing Name  6) " + Padded(name, 12))) << session->Dump();
    EXPECT_EQ(session->Text(1, 1, 28), "  Name:         1) Smith & C") << session->Dump();
    EXPECT_EQ(session->Text(2, 1, 29), "  Address       2) 4 Mill Lan");
    session->Send("\r");
    ASSERT_TRUE(session->WaitForText("A  ADD New Names & Addresses")) << session->Dump();
  }
}

}  // namespace
}  // namespace custaddr::e2e
