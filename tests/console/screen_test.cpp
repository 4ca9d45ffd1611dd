#include "console/screen.h"

#include <gtest/gtest.h>

#include "support/error_number.h"
#include "text/dos_error.h"

namespace custaddr {
namespace {

// A text whose every character tells its position: A, B, ... Z, A, ...
std::string Pattern(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

// The characters from (row, column) on, running on into the next rows.
std::string TextFrom(const Screen& screen, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text.push_back(static_cast<char>(screen.At(row, column).character));
    if (++column > Screen::kColumns) {
      column = 1;
      ++row;
    }
  }
  return text;
}

using test::ErrorNumberOf;

struct PrintCase {
  const char* what;
  int startColumn;
  int length;
  int textRow, textColumn;  // where the text lands
  int endRow, endColumn;    // the cursor afterwards
};

constexpr PrintCase kPrintCases[] = {
    {"fits on the line", 1, 10, 1, 1, 1, 11},
    {"ends in column 80 and wraps the cursor", 71, 10, 1, 71, 2, 1},
    {"would run past column 80 so starts the next line", 75, 10, 2, 1, 2, 11},
    {"a full line from column 1", 1, 80, 1, 1, 2, 1},
    {"80 characters not from column 1 start the next line", 5, 80, 2, 1, 3, 1},
    {"a longer text just wraps", 5, 100, 1, 5, 2, 25},
    {"one character in column 80", 80, 1, 1, 80, 2, 1},
    {"two characters from column 80 move to the next line", 80, 2, 2, 1, 2, 3},
    {"the empty text", 75, 0, 1, 75, 1, 75},
};

TEST(ScreenTest, PrintTextPlacesTextAndCursor) {
  for (const auto& c : kPrintCases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    screen.MoveCursor(1, c.startColumn);
    const std::string text = Pattern(c.length);
    screen.PrintText(text);
    EXPECT_EQ(TextFrom(screen, c.textRow, c.textColumn, c.length), text);
    EXPECT_EQ(screen.CursorRow(), c.endRow);
    EXPECT_EQ(screen.CursorColumn(), c.endColumn);
    if (c.textRow == 2) {
      EXPECT_EQ(screen.Row(1), std::string(80, ' ')) << "nothing left on the first line";
    }
  }
}

TEST(ScreenTest, NewLineOnTheLastRowScrollsUp) {
  Screen screen;
  screen.PrintText("top");
  screen.MoveCursor(2, 1);
  screen.PrintText("second");
  screen.MoveCursor(25, 1);
  screen.PrintText("bottom");
  screen.SetColour(15, 1);
  screen.PrintNewLine();

  EXPECT_EQ(screen.TextAt(1, 1, 6), "second");
  EXPECT_EQ(screen.TextAt(24, 1, 6), "bottom");
  EXPECT_EQ(screen.Row(25), std::string(80, ' '));
  EXPECT_EQ(screen.At(25, 1).attribute, 0x1F) << "the new row is blank in the current attribute";
  EXPECT_EQ(screen.At(24, 1).attribute, 0x07);
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ScreenTest, WritingIntoTheLastCellScrolls) {
  Screen screen;
  screen.MoveCursor(25, 71);
  screen.PrintText("0123456789");
  EXPECT_EQ(screen.TextAt(24, 71, 10), "0123456789");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

struct ZoneCase {
  int column;
  int nextColumn;  // 0: a new line is started
};

constexpr ZoneCase kZoneCases[] = {
    {1, 15},  {2, 15},  {14, 15}, {15, 29}, {16, 29}, {28, 29}, {29, 43}, {42, 43},
    {43, 57}, {50, 57}, {56, 57}, {57, 0},  {58, 0},  {70, 0},  {71, 0},  {80, 0},
};

TEST(ScreenTest, ZoneSeparatorMovesToTheNextZoneOrStartsANewLine) {
  for (const auto& c : kZoneCases) {
    SCOPED_TRACE("from column " + std::to_string(c.column));
    Screen screen;
    screen.MoveCursor(3, c.column);
    screen.PrintZoneSeparator();
    if (c.nextColumn == 0) {
      EXPECT_EQ(screen.CursorRow(), 4);
      EXPECT_EQ(screen.CursorColumn(), 1);
      continue;
    }
    EXPECT_EQ(screen.CursorRow(), 3);
    EXPECT_EQ(screen.CursorColumn(), c.nextColumn);
  }
}

TEST(ScreenTest, ZoneSeparatorBlanksOverwriteAndIndentTheLine) {
  Screen screen;
  screen.PrintText(std::string(20, 'x'));
  screen.MoveCursor(1, 1);
  screen.SetColour(0, 7);
  screen.PrintZoneSeparator();
  screen.PrintText(Pattern(30));

  EXPECT_EQ(screen.TextAt(1, 1, 14), std::string(14, ' '));
  EXPECT_EQ(screen.At(1, 14).attribute, 0x70);
  EXPECT_EQ(screen.TextAt(1, 15, 30), Pattern(30)) << "text from column 15 to 44";
  EXPECT_EQ(screen.At(1, 45).character, ' ');
}

TEST(ScreenTest, PrintNumberAddsABlankAndKeepsTheLineRule) {
  Screen screen;
  screen.PrintNumber(-3);
  screen.PrintNumber(12.5);
  EXPECT_EQ(screen.TextAt(1, 1, 10), "-3  12.5  ");

  screen.MoveCursor(5, 77);
  screen.PrintNumber(1234);
  EXPECT_EQ(screen.TextAt(6, 1, 6), " 1234 ");
}

struct ColourCase {
  int foreground, background;
  std::uint8_t attribute;
};

constexpr ColourCase kColourCases[] = {
    {7, 0, 0x07},  {15, 1, 0x1F}, {0, 7, 0x70},   {14, 9, 0x1E},
    {16, 0, 0x80}, {20, 1, 0x94}, {31, 15, 0xFF}, {0, 0, 0x00},
};

TEST(ScreenTest, SetColourBuildsTheAttributeByte) {
  for (const auto& c : kColourCases) {
    Screen screen;
    screen.SetColour(c.foreground, c.background);
    EXPECT_EQ(screen.Attribute(), c.attribute) << c.foreground << "," << c.background;
  }
}

TEST(ScreenTest, SetColourRefusesColoursOutOfRangeAndKeepsTheAttribute) {
  constexpr int kRefused[][2] = {{32, 0}, {0, 16}, {-1, 0}, {0, -1}};
  for (const auto& [foreground, background] : kRefused) {
    Screen screen;
    screen.SetColour(14, 1);
    EXPECT_EQ(ErrorNumberOf([&] { screen.SetColour(foreground, background); }), 5)
        << foreground << "," << background;
    EXPECT_EQ(screen.Attribute(), 0x1E);
  }
}

TEST(ScreenTest, TextKeepsTheAttributeItWasPrintedIn) {
  Screen screen;
  screen.SetColour(14, 1);
  screen.PrintText("a");
  screen.SetColour(7, 0);
  screen.PrintText("b");
  EXPECT_EQ(screen.At(1, 1), (Cell{'a', 0x1E}));
  EXPECT_EQ(screen.At(1, 2), (Cell{'b', 0x07}));
}

TEST(ScreenTest, ClearScreenBlanksInTheCurrentAttributeAndHomesTheCursor) {
  Screen screen;
  screen.MoveCursor(10, 10);
  screen.PrintText("text");
  screen.SetColour(15, 4);
  screen.ClearScreen();
  for (const int row : {1, 10, 25}) {
    for (const int column : {1, 12, 80}) EXPECT_EQ(screen.At(row, column), (Cell{' ', 0x4F}));
  }
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ScreenTest, MoveCursorRefusesPlacesOffTheScreen) {
  constexpr int kRefused[][2] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}};
  for (const auto& [row, column] : kRefused) {
    Screen screen;
    screen.MoveCursor(3, 4);
    EXPECT_EQ(ErrorNumberOf([&] { screen.MoveCursor(row, column); }), 5) << row << "," << column;
    EXPECT_EQ(screen.CursorRow(), 3);
    EXPECT_EQ(screen.CursorColumn(), 4);
  }
  Screen screen;
  screen.MoveCursor(25, 80);
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 80);
}

TEST(ScreenTest, CursorShapeAndWidthRefuseWhatDosRefuses) {
  Screen screen;
  screen.SetCursorShape(0, 7);
  EXPECT_EQ(screen.CursorStartLine(), 0);
  EXPECT_EQ(screen.CursorStopLine(), 7);
  EXPECT_EQ(ErrorNumberOf([&] { screen.SetCursorShape(0, 32); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { screen.SetWidth(80); }), 0);
  EXPECT_EQ(ErrorNumberOf([&] { screen.SetWidth(132); }), 5);
}

TEST(ScreenTest, EraseBackRunsBackOverTheRowStartButNotPastTheTop) {
  Screen screen;
  screen.MoveCursor(1, 80);
  screen.EchoCharacter('x');
  screen.EchoCharacter('y');
  EXPECT_EQ(screen.At(2, 1).character, 'y');

  screen.EraseBack();
  screen.EraseBack();
  EXPECT_EQ(screen.At(2, 1).character, ' ');
  EXPECT_EQ(screen.At(1, 80).character, ' ');
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 80);

  Screen top;
  top.PrintText("a");
  top.MoveCursor(1, 1);
  top.EraseBack();
  EXPECT_EQ(top.At(1, 1).character, 'a');
  EXPECT_EQ(top.CursorColumn(), 1);
}

}  // namespace
}  // namespace custaddr
