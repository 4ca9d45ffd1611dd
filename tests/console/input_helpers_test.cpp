#include "console/input_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace custaddr {
namespace {

TEST(NoticesTest, TooLongAndFileEmptyAreFramedByBlankLines) {
  Screen screen;
  ShowTooLong(screen);
  ShowFileEmpty(screen);
  EXPECT_EQ(screen.Row(2), std::string(14, ' ') + "*** TOO LONG ***" + std::string(50, ' '));
  EXPECT_EQ(screen.TextAt(5, 1, 36), std::string(14, ' ') + "*** FILE NOW EMPTY ***");
  EXPECT_EQ(screen.Row(1), std::string(80, ' '));
  EXPECT_EQ(screen.CursorRow(), 7);
}

TEST(NoticesTest, EntryNotFoundIsShownOnAClearedScreen) {
  Screen screen;
  screen.PrintText("THE LOOK-UP PROMPT");

  ShowEntryNotFound(screen);

  EXPECT_EQ(screen.Row(1), std::string(80, ' '));
  EXPECT_EQ(screen.Row(2), std::string(14, ' ') + "*** THIS ENTRY NOT FOUND ***" + std::string(38, ' '));
  EXPECT_EQ(screen.Row(3), std::string(80, ' '));
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

}  // namespace
}  // namespace custaddr
