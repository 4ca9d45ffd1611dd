#include "console/screen_painter.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

namespace custaddr {
namespace {

// A terminal in memory: the cells it was handed, and how many.
class FakeCanvas : public Canvas {
 public:
  // A cell no screen holds, so a cell the painter leaves out after a clear shows.
  static constexpr Cell kCleared{0xB0, 0xFF};

  FakeCanvas() {
    for (auto& row : cells) row.fill(Cell{'?', 0x4E});
  }

  void Clear() override {
    for (auto& row : cells) row.fill(kCleared);
    ++clears;
  }
  void PutCell(int row, int column, Cell cell) override {
    cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1)) = cell;
    ++cellsHandedOver;
  }
  void PlaceCursor(const Screen& screen) override {
    cursorRow = screen.CursorRow();
    cursorColumn = screen.CursorColumn();
    cursorVisible = screen.CursorVisible();
  }
  void Present() override { ++presents; }

  bool Shows(const Screen& screen) const {
    for (int row = 1; row <= Screen::kRows; ++row) {
      if (cells[static_cast<std::size_t>(row - 1)] != screen.Cells(row)) return false;
    }
    return cursorRow == screen.CursorRow() && cursorColumn == screen.CursorColumn() &&
           cursorVisible == screen.CursorVisible();
  }

  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> cells{};
  int cellsHandedOver = 0;
  int clears = 0;
  int presents = 0;
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;
};

int CellsThatDiffer(const Screen& left, const Screen& right) {
  int count = 0;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (left.At(row, column) != right.At(row, column)) ++count;
    }
  }
  return count;
}

// The cells of the canvas that differ from the screen.
int CellsThatDiffer(const FakeCanvas& canvas, const Screen& screen) {
  int count = 0;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const auto& cell =
          canvas.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      if (cell != screen.At(row, column)) ++count;
    }
  }
  return count;
}

TEST(ScreenPainterTest, TheFirstPaintDrawsEveryCellThenOnlyChangesFollow) {
  ScreenPainter painter;
  FakeCanvas canvas;
  Screen screen;
  screen.SetColour(15, 1);
  screen.ClearScreen();
  screen.PrintText("MODULE MENU");

  painter.Paint(screen, canvas);
  EXPECT_EQ(canvas.clears, 1);
  EXPECT_EQ(canvas.cellsHandedOver, Screen::kRows * Screen::kColumns);
  EXPECT_TRUE(canvas.Shows(screen));

  // One step of the entry screen: nine lines rewritten in place, in another colour.
  const Screen before = screen;
  screen.SetColour(14, 1);
  int printed = 0;
  for (int row = 5; row <= 13; ++row) {
    const std::string line = "LINE " + std::to_string(row) + " OF THE NEXT CLIENT";
    screen.MoveCursor(row, 15);
    screen.PrintText(line);
    printed += static_cast<int>(line.size());
  }
  screen.MoveCursor(20, 30);
  canvas.cellsHandedOver = 0;
  painter.Paint(screen, canvas);
  EXPECT_EQ(canvas.cellsHandedOver, CellsThatDiffer(before, screen));
  EXPECT_EQ(canvas.cellsHandedOver, printed) << "the nine lines' cells, no more";
  EXPECT_EQ(canvas.clears, 1);
  EXPECT_TRUE(canvas.Shows(screen));

  // Nothing changed but the cursor: no cell goes out, the cursor does.
  screen.SetCursorVisible(false);
  screen.MoveCursor(1, 1);
  canvas.cellsHandedOver = 0;
  painter.Paint(screen, canvas);
  EXPECT_EQ(canvas.cellsHandedOver, 0);
  EXPECT_TRUE(canvas.Shows(screen));
  EXPECT_EQ(canvas.presents, 3);
}

TEST(ScreenPainterTest, AfterForgetTheCanvasIsClearedAndDrawnWhole) {
  ScreenPainter painter;
  FakeCanvas canvas;
  Screen screen;
  screen.PrintText("BILLING CODE");
  painter.Paint(screen, canvas);

  // A resize: the terminal holds anything now.
  for (auto& row : canvas.cells) row.fill(Cell{'x', 0x70});
  painter.Forget();
  canvas.cellsHandedOver = 0;
  painter.Paint(screen, canvas);

  EXPECT_EQ(canvas.clears, 2);
  EXPECT_EQ(canvas.cellsHandedOver, Screen::kRows * Screen::kColumns);
  EXPECT_TRUE(canvas.Shows(screen));
}

// Seeded random printing, colours, scrolling and clearing: after every paint
// the canvas holds exactly the screen, and only the changed cells went out.
TEST(ScreenPainterTest, TheCanvasAlwaysShowsTheScreen) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> action(0, 9);
  std::uniform_int_distribution<int> colour(0, 31);
  std::uniform_int_distribution<int> background(0, 15);
  std::uniform_int_distribution<int> row(1, Screen::kRows);
  std::uniform_int_distribution<int> column(1, Screen::kColumns);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 120);
  ScreenPainter painter;
  FakeCanvas canvas;
  Screen screen;
  for (int step = 0; step < 2000; ++step) {
    switch (action(random)) {
      case 0:
        screen.SetColour(colour(random), background(random));
        break;
      case 1:
        screen.MoveCursor(row(random), column(random));
        break;
      case 2:
        if (step % 50 == 0) screen.ClearScreen();
        break;
      case 3:
        screen.PrintNewLine();
        break;
      case 4:
        screen.SetCursorVisible(!screen.CursorVisible());
        break;
      default: {
        std::string text(static_cast<std::size_t>(length(random)), ' ');
        for (char& character : text) character = static_cast<char>(byte(random));
        screen.PrintText(text);
      }
    }
    if (step % 3 != 0) continue;
    const bool forget = step % 500 == 0;
    const FakeCanvas previous = canvas;
    if (forget) painter.Forget();
    painter.Paint(screen, canvas);
    ASSERT_TRUE(canvas.Shows(screen)) << "step " << step;
    const int handedOver = canvas.cellsHandedOver - previous.cellsHandedOver;
    ASSERT_EQ(handedOver, forget ? Screen::kRows * Screen::kColumns : CellsThatDiffer(previous, screen))
        << "step " << step;
  }
}

}  // namespace
}  // namespace custaddr
