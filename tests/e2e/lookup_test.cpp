#include <gtest/gtest.h>

#include <string>

#include "e2e/module_folder.h"

namespace custaddr::e2e {
namespace {

constexpr std::size_t kAddressRecordLength = 128;

void OpenDemoAndLookUp(PtySession& session, std::string_view name) {
  ASSERT_TRUE(session.WaitForText("CUSTOMER ADDRESS MODULE")) << session.Dump();
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("Billing Code File Name: ")) << session.Dump();
  session.Send("demo\r");
  ASSERT_TRUE(session.WaitForText("L  LOOK At/Change/Delete Addresses")) << session.Dump();
  session.Send("l");
  ASSERT_TRUE(session.WaitForCursor(11, 20)) << session.Dump();
  session.Send(name);
  session.Send("\r");
}

TEST(LookUpTest, ADemoClientLookedUpAndBrowsedPastTheLastEntry) {
  ModuleFolder folder;
  ASSERT_TRUE(folder.PrepareDemo());
  const auto session = folder.Start();
  OpenDemoAndLookUp(*session, "oak");
  ASSERT_TRUE(session->WaitForText("  Name:         1) Oak Lodge Hotel")) << session->Dump();
  ASSERT_TRUE(session->WaitForCursor(21, 3)) << session->Dump();
  EXPECT_EQ(session->Text(6, 1, 24), "  Billing Name  6) OAK  ");
  const CellColour colour = session->Colour(1, 20);
  EXPECT_EQ(colour.foreground, 15);
  EXPECT_EQ(colour.background, 4);

  session->Send(" ");
  ASSERT_TRUE(session->WaitForText("  Name:         1) Oakley Motors")) << session->Dump();
  session->Send(" ");
  ASSERT_TRUE(session->WaitForText("  Name:         1) Willow Bridge Books")) << session->Dump();
  session->Send(" ");
  ASSERT_TRUE(session->WaitForText("*** FILE DISPLAY COMPLETED ***")) << session->Dump();
  ASSERT_TRUE(session->WaitForText("  Name:         1) Acorn Print Shop")) << session->Dump();
  EXPECT_EQ(session->Text(1, 15, 30), "*** FILE DISPLAY COMPLETED ***");
  // The up arrow is no P: the entry stays.
  session->Send(Key::kUp);
  session->Send("\r");
  ASSERT_TRUE(session->WaitForText("A  ADD New Names & Addresses")) << session->Dump();
}

TEST(LookUpTest, AChangedLineIsShownAndStored) {
  ModuleFolder folder;
  ASSERT_TRUE(folder.PrepareDemo());
  const auto session = folder.Start();
  OpenDemoAndLookUp(*session, "cedar");
  ASSERT_TRUE(session->WaitForText("  Billing Name  6) CEDAR ")) << session->Dump();
  session->Send("2");
  ASSERT_TRUE(session->WaitForText("What's The New Entry For # 2 ?")) << session->Dump();
  std::string guide;
  for (int cell = 0; cell < 25; ++cell) guide += "\u2591";  // the light shade of CP437 176
  // The guide first: the cursor passes row 22 column 15 while the guide is being drawn.
  ASSERT_TRUE(session->WaitForText(guide)) << session->Dump();
  ASSERT_TRUE(session->WaitForCursor(22, 15)) << session->Dump();
  EXPECT_EQ(session->Text(22, 15, 25), guide);
  session->Send("Upper Long Lane\r");
  ASSERT_TRUE(session->WaitForText("  Address       2) Upper Long Lane")) << session->Dump();

  // The shared address shows the change under the other billing name too.
  session->Send(" ");
  ASSERT_TRUE(session->WaitForText("  Billing Name  6) CEDAR.SHOP")) << session->Dump();
  EXPECT_EQ(session->Text(2, 1, 34), "  Address       2) Upper Long Lane");

  const std::string address = folder.temp.Read("DEMO.ADD");
  EXPECT_NE(
      address.find("Cedar Valley Farm" + std::string(11, ' ') + "Upper Long Lane" + std::string(10, ' ')),
      std::string::npos)
      << "the line replaced, padded to its field";
  EXPECT_EQ(address.size() % kAddressRecordLength, 0u);
}

TEST(LookUpTest, ABillingNameHandedOverOnTheCommandLine) {
  ModuleFolder folder;
  ASSERT_TRUE(folder.PrepareDemo());
  const auto session = folder.Start({"DEMO", "hazel"});
  ASSERT_TRUE(session->WaitForText("  Name:         1) Hazel Tree Nursery School")) << session->Dump();
  ASSERT_TRUE(session->WaitForCursor(21, 3)) << session->Dump();
  EXPECT_EQ(session->Text(8, 1, 29), "  Present Bal   8)    $145.50");
}

}  // namespace
}  // namespace custaddr::e2e
