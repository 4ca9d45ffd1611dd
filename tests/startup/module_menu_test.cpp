#include "startup/module_menu.h"

#include <gtest/gtest.h>

#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

const std::string kZone(14, ' ');

// ACME with SMITH in key record 2 and JONES in key record 3.
void OpenAcme(Harness& harness, std::string_view sortFlag) {
  WriteBillingCode(harness, "ACME", {"SMITH", "JONES"}, sortFlag);
  harness.Keys("\rACME\r");
}

TEST(ModuleMenuTest, ReturnAndKeysWithoutADialogueShowTheMenuAgain) {
  for (const char* key : {"\r", "q", "\x1b"}) {
    SCOPED_TRACE(testing::PrintToString(key));
    Harness harness;
    OpenAcme(harness, "S ");
    harness.Keys(key);
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    EXPECT_EQ(harness.Line(1), "");
    EXPECT_EQ(harness.Line(2), kZone + "A  ADD New Names & Addresses") << harness.Dump();
    EXPECT_EQ(harness.Line(3), kZone + "L  LOOK At/Change/Delete Addresses");
    EXPECT_EQ(harness.Line(4), kZone + "P  PRINT Addresses");
    EXPECT_EQ(harness.Line(6), kZone + "M  MAIN MENU");
    EXPECT_EQ(harness.FindRow("SORTING"), 0);
  }
}

TEST(ModuleMenuTest, ExitWithAnUnsortedKeyFileRewritesItInNameOrder) {
  Harness harness;
  OpenAcme(harness, "U ");
  harness.Keys("x");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kExit);
  EXPECT_EQ(harness.Line(2), kZone + " --- NEW FILE WRITTEN ---") << harness.Dump();
  const std::string key = harness.folder.Read("ACME.KEY");
  ASSERT_EQ(key.size(), 3 * 57u);
  EXPECT_EQ(key.substr(0, 16), Padded(" 3", 12) + Int16(3) + "S ");
  EXPECT_EQ(key.substr(57, 57), KeyRecordBytes("JONES", 3, 4));
  EXPECT_EQ(key.substr(114, 57), KeyRecordBytes("SMITH", 2, 3));
  EXPECT_FALSE(harness.folder.Exists("TMPFLE"));
  EXPECT_FALSE(harness.files.IsOpen(handle::kKey));
}

// The names in order, as the sorted mark says: a file marked sorted over
// names out of order is marked unsorted again as it opens.
TEST(ModuleMenuTest, ExitWithASortedKeyFileWritesNothing) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"JONES", "SMITH"}, "S ");
  const std::string before = harness.folder.Read("ACME.KEY");
  harness.Keys("\rACME\rX");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kExit);
  EXPECT_EQ(harness.folder.Read("ACME.KEY"), before);
  EXPECT_EQ(harness.FindRow("NEW FILE WRITTEN"), 0);
}

TEST(ModuleMenuTest, MainMenuRewritesAndHandsOverToZentra) {
  Harness harness;
  harness.AddProgram("ZENTRA");
  OpenAcme(harness, "U ");
  harness.Keys("m");
  const Outcome outcome = harness.Run();
  ASSERT_EQ(outcome.kind, Outcome::Kind::kChain) << harness.Dump();
  EXPECT_EQ(outcome.program.filename(), "ZENTRA");
  EXPECT_EQ(harness.folder.Read("ACME.KEY").substr(57, 12), Padded("JONES", 12));
}

TEST(ModuleMenuTest, MainMenuWithoutZentraShowsTheErrorLine) {
  Harness harness;
  OpenAcme(harness, "S ");
  harness.Keys("M");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_EQ(harness.Line(1).substr(0, 14 + 18), kZone + "*** ERROR NO.  53 ") << harness.Dump();
  EXPECT_EQ(harness.Line(3), kZone + "   M  MAIN Menu");
}

}  // namespace
}  // namespace custaddr::test
