#include "console/screen_painter.h"

namespace custaddr {

void ScreenPainter::Paint(const Screen& screen, Canvas& canvas) {
  if (drawn_) {
    PaintChanges(screen, canvas);
  } else {
    PaintAll(screen, canvas);
  }
  canvas.PlaceCursor(screen);
  canvas.Present();
  drawn_ = screen;
}

void ScreenPainter::PaintAll(const Screen& screen, Canvas& canvas) {
  canvas.Clear();
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column)
      canvas.PutCell(row, column, screen.At(row, column));
  }
}

void ScreenPainter::PaintChanges(const Screen& screen, Canvas& canvas) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    const auto& now = screen.Cells(row);
    const auto& before = drawn_->Cells(row);
    if (now == before) continue;
    for (std::size_t column = 0; column < now.size(); ++column) {
      if (now[column] != before[column]) canvas.PutCell(row, static_cast<int>(column) + 1, now[column]);
    }
  }
}

}  // namespace custaddr
