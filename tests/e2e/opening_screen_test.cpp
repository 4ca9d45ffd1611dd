#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "e2e/module_folder.h"

namespace custaddr::e2e {
namespace {

constexpr std::string_view kTitle = "   CUSTOMER ADDRESS MODULE";

struct ColourCase {
  const char* diskDrive;
  CellColour expected;  // on a 256-colour terminal: bright colours without bold
  // Only a DISKDRVE with both colour lines clears the screen in its colours.
  bool clearedInColours;
};

constexpr ColourCase kColourCases[] = {
    {"B\r\n", {15, 4, false, false}, false},            // no colour lines: bright white on blue
    {"B\r\n15\r\n1\r\n", {15, 4, false, false}, true},  // the same, given
    {"C\r\n14\r\n0\r\n", {11, 0, false, false}, true},  // yellow on black
    {"B\r\n20\r\n3\r\n", {1, 6, false, true}, true},    // 16 + red: blinking red on cyan
};

TEST(OpeningScreenTest, TitleAndKeyLinesInTheColoursOfDiskDrive) {
  for (const auto& c : kColourCases) {
    SCOPED_TRACE(c.diskDrive);
    ModuleFolder folder;
    folder.temp.Write("DISKDRVE", c.diskDrive);
    const auto session = folder.Start();
    ASSERT_TRUE(session->WaitForText(kTitle)) << session->Dump();
    ASSERT_TRUE(session->WaitForCursor(8, 16)) << session->Dump();

    EXPECT_EQ(session->Text(2, 15, 26), kTitle);
    EXPECT_EQ(session->Text(4, 15, 16), "   M  MAIN Menu ");
    EXPECT_EQ(session->Text(5, 15, 35), "   X  EXIT To The Operating System ");
    EXPECT_EQ(session->Text(7, 15, 23), "   RETURN  To Continue ");
    EXPECT_EQ(session->Row(3), std::string(80, ' '));
    // A letter of the title, and a blank of the cleared screen alike.
    std::vector<std::pair<int, int>> cells = {{2, 18}};
    if (c.clearedInColours) cells.emplace_back(25, 80);
    for (const auto& [row, column] : cells) {
      const CellColour colour = session->Colour(row, column);
      EXPECT_EQ(colour.foreground, c.expected.foreground) << row << "," << column;
      EXPECT_EQ(colour.background, c.expected.background) << row << "," << column;
      EXPECT_EQ(colour.bold, c.expected.bold) << row << "," << column;
      EXPECT_EQ(colour.blink, c.expected.blink) << row << "," << column;
    }
  }
}

TEST(OpeningScreenTest, XEndsToTheShellWithTheTerminalRestored) {
  ModuleFolder folder;
  folder.temp.Write("DISKDRVE", "B\r\n");
  const auto session = folder.Start();
  ASSERT_TRUE(session->WaitForText(kTitle)) << session->Dump();

  session->Send("X");
  const auto status = session->WaitForExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_TRUE(session->TerminalCooked());
  EXPECT_FALSE(session->WaitForText(kTitle, milliseconds{0})) << session->Dump();
}

TEST(OpeningScreenTest, LowerCaseMHandsOverToZentraInTheSameFolder) {
  ModuleFolder folder;
  folder.temp.Write("DISKDRVE", "B\r\n");
  folder.AddStandIn("ZENTRA");
  const auto session = folder.Start();
  ASSERT_TRUE(session->WaitForText(kTitle)) << session->Dump();

  session->Send("m");
  const auto status = session->WaitForExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(folder.Marker("ZENTRA"), folder.MarkerOfThisFolder("ZENTRA"));
}

TEST(OpeningScreenTest, MissingDiskDriveLeavesItsLinesOnScreenAndStartsZentra) {
  ModuleFolder folder;
  folder.AddStandIn("ZENTRA");
  const auto session = folder.Start();

  const auto status = session->WaitForExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(folder.Marker("ZENTRA"), folder.MarkerOfThisFolder("ZENTRA"));
  EXPECT_EQ(session->Text(1, 1, 58), "  *** I CAN'T FIND YOUR DESIGNATION OF YOUR DATA DRIVE ***")
      << session->Dump();
  EXPECT_EQ(session->Text(2, 1, 42), "      I AM RETURNING YOU TO THE MAIN MENU.") << session->Dump();
}

TEST(OpeningScreenTest, TerminationSignalWhileWaitingEndsWithStatus143) {
  ModuleFolder folder;
  folder.temp.Write("DISKDRVE", "B\r\n");
  const auto session = folder.Start();
  ASSERT_TRUE(session->WaitForText(kTitle)) << session->Dump();

  session->Signal(SIGTERM);
  const auto status = session->WaitForExit();
  ASSERT_TRUE(status) << session->Dump();
  // Ended by the program itself, so the terminal was put back first.
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 128 + SIGTERM);
  EXPECT_TRUE(session->TerminalCooked());
}

TEST(OpeningScreenTest, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  ModuleFolder folder;
  folder.temp.Write("DISKDRVE", "B\r\n");
  // The notice is broken between words to fit the terminal.
  const auto session = folder.Start({}, 20, 40);
  ASSERT_TRUE(session->WaitForText("columns by 25 rows (now 40x20)")) << session->Dump();
  EXPECT_EQ(session->Row(1), "custaddr needs a terminal of at least 80");
  EXPECT_FALSE(session->WaitForText("CUSTOMER", milliseconds{0}));
  for (int row = 3; row <= 20; ++row) EXPECT_EQ(session->Row(row), std::string(40, ' ')) << row;

  // A key typed blind is not acted on.
  session->Send("X");
  EXPECT_FALSE(session->WaitForExit(milliseconds{300}));

  session->Resize(25, 80);
  ASSERT_TRUE(session->WaitForText(kTitle)) << session->Dump();
  EXPECT_TRUE(session->WaitForCursor(8, 16)) << session->Dump();
  EXPECT_FALSE(session->WaitForText("80 columns by 25 rows", milliseconds{0})) << session->Dump();

  session->Send("X");
  const auto status = session->WaitForExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace custaddr::e2e
