#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal.h"

namespace custaddr {
namespace {

TEST(SmallTerminalNoticeTest, FitsTheTerminalItIsShownIn) {
  const struct {
    int columns;
    int rows;
    std::vector<std::string> lines;
  } kCases[] = {
      {79, 24, {"custaddr needs a terminal of at least 80 columns by 25 rows (now 79x24)"}},
      {50, 20, {"custaddr needs a terminal of at least 80 columns", "by 25 rows (now 50x20)"}},
      {20, 10, {"custaddr needs a", "terminal of at least", "80 columns by 25", "rows (now 20x10)"}},
      {20, 2, {"custaddr needs a", "terminal of at least"}},  // as much as the rows hold
      {6,
       30,
       {"custad", "dr", "needs", "a", "termin", "al of", "at", "least", "80", "column", "s by", "25", "rows",
        "(now", "6x30)"}},  // a word longer than the width is cut
      {0, 10, {}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SmallTerminalNotice(c.columns, c.rows), c.lines) << c.columns << "x" << c.rows;
  }
}

}  // namespace
}  // namespace custaddr
