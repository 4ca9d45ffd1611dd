#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/harness.h"

namespace custaddr {
namespace {

using namespace std::string_view_literals;
using test::NullDisplay;

// Key scripts: "\0K" is the left arrow (code 0, scan code 75), "\0M" the right
// arrow (77), "\0G" Home (71); "\b" Backspace, "\x1b" Esc, "\r" Enter.

// The characters from (row, column) on, running on into the next rows.
std::string TextFrom(const Screen& screen, int row, int column, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text.push_back(static_cast<char>(screen.At(row, column).character));
    if (++column > Screen::kColumns) {
      column = 1;
      ++row;
    }
  }
  return text;
}

TEST(ConsoleTest, ReadKeyGivesEachKeyAsTypedWithoutEcho) {
  ScriptedKeys keys("aA\r\x82");
  NullDisplay display;
  Console console(display, keys);

  for (const std::string_view expected : {"a"sv, "A"sv, "\r"sv, "\x82"sv}) {
    EXPECT_EQ(console.ReadKey(), expected);
  }
  EXPECT_TRUE(console.screen() == Screen()) << "nothing echoed";
  EXPECT_GE(display.shows, 4) << "the screen is shown whenever a key is awaited";
}

// A key without a character is its code-0 character alone, read or polled:
// a scan code that is a letter never reaches a dialogue as that letter.
TEST(ConsoleTest, AKeyWithoutACharacterIsTakenWithItsScanCode) {
  struct Case {
    const char* key;
    unsigned char scanCode;
  };
  const Case kCases[] = {{"End (O)", 79}, {"right arrow (M)", 77}, {"F7 (A)", 65}};

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    ScriptedKeys keys;
    keys.AddScan(c.scanCode);
    keys.Add("z");
    keys.AddScan(c.scanCode);
    keys.Add("y");
    NullDisplay display;
    Console console(display, keys);
    EXPECT_EQ(console.ReadKey(), "\0"sv);
    EXPECT_EQ(console.ReadKey(), "z") << "the next key typed";
    EXPECT_EQ(console.PollKey(), "\0"sv);
    EXPECT_EQ(console.PollKey(), "y");
  }
}

TEST(ConsoleTest, PollKeyGivesTheWaitingKeyOrTheEmptyText) {
  ScriptedKeys keys("a");
  NullDisplay display;
  Console console(display, keys);

  EXPECT_EQ(console.PollKey(), "a");
  EXPECT_EQ(console.PollKey(), "") << "no key waiting";
  EXPECT_THROW(console.ReadKey(), ScriptEnded) << "a script used up ends the run";
}

struct LineCase {
  const char* what;
  std::string_view keys;
  int startColumn;
  std::string_view result;
  std::string_view echo;  // what the screen shows from the start column on
  int endRow;             // the cursor afterwards, always in column 1
};

constexpr LineCase kLineCases[] = {
    {"plain text", "Smith 12\r"sv, 1, "Smith 12", "Smith 12  ", 2},
    {"an empty line", "\r"sv, 1, "", "  ", 2},
    {"CP437 characters are kept", "caf\x82\r"sv, 1, "caf\x82", "caf\x82", 2},
    {"backspace removes the last character", "abc\b\r"sv, 1, "ab", "ab ", 2},
    {"the left arrow removes the last character", "ab\0Kc\r"sv, 1, "ac", "ac ", 2},
    {"editing an empty line does nothing", "\b\0Kx\r"sv, 1, "x", "x ", 2},
    {"Esc removes everything typed", "abc\033de\r"sv, 1, "de", "de ", 2},
    {"other cursor keys are ignored", "a\0Mb\0Gc\r"sv, 1, "abc", "abc ", 2},
    {"control characters never reach the line", "a\x01\x03\tb\x1f\nc\r"sv, 1, "abc", "abc ", 2},
    {"the echo wraps at column 80", "abcd\r"sv, 78, "abcd", "abcd ", 3},
    {"erasing runs back over the row start", "abcd\033z\r"sv, 79, "z", "z    ", 2},
};

TEST(ConsoleTest, ReadLineEditsAndEchoes) {
  for (const auto& c : kLineCases) {
    SCOPED_TRACE(c.what);
    ScriptedKeys keys(c.keys);
    NullDisplay display;
    Console console(display, keys);
    console.screen().MoveCursor(1, c.startColumn);

    EXPECT_EQ(console.ReadLine(), c.result);
    EXPECT_EQ(TextFrom(console.screen(), 1, c.startColumn, c.echo.size()), c.echo);
    EXPECT_EQ(console.screen().CursorRow(), c.endRow);
    EXPECT_EQ(console.screen().CursorColumn(), 1);
    EXPECT_TRUE(keys.Empty()) << "Enter ends the line";
  }
}

TEST(ConsoleTest, ReadLineHoldsAtMost255Characters) {
  ScriptedKeys keys(std::string(300, 'x') + "\by\r");
  NullDisplay display;
  Console console(display, keys);

  EXPECT_EQ(console.ReadLine(), std::string(254, 'x') + "y");
  EXPECT_EQ(TextFrom(console.screen(), 1, 1, 256), std::string(254, 'x') + "y ");
  EXPECT_EQ(console.screen().CursorRow(), 5);
}

TEST(ConsoleTest, ReadLineOnTheLastRowScrolls) {
  ScriptedKeys keys("abc\r");
  NullDisplay display;
  Console console(display, keys);
  console.screen().PrintText("top");
  console.screen().MoveCursor(25, 1);

  EXPECT_EQ(console.ReadLine(), "abc");
  EXPECT_EQ(console.screen().TextAt(24, 1, 4), "abc ");
  EXPECT_EQ(console.screen().Row(1), std::string(80, ' '));
  EXPECT_EQ(console.screen().CursorRow(), 25);
  EXPECT_EQ(console.screen().CursorColumn(), 1);
}

}  // namespace
}  // namespace custaddr
