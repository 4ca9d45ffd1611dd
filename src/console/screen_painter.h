#pragma once

#include <optional>

#include "console/screen.h"

namespace custaddr {

// What a terminal draws on. Rows and columns are counted from 1.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Blanks everything.
  virtual void Clear() = 0;
  virtual void PutCell(int row, int column, Cell cell) = 0;
  // The screen's cursor: position, visibility and shape.
  virtual void PlaceCursor(const Screen& screen) = 0;
  // Sends what was drawn to the terminal.
  virtual void Present() = 0;
};

// Keeps a canvas showing a screen. It remembers the screen it drew last and
// hands the canvas only the cells that differ, so a key that changes one line
// costs one line, not the 2,000 cells.
class ScreenPainter {
 public:
  void Paint(const Screen& screen, Canvas& canvas);
  // The canvas no longer shows the last screen (a resize, a notice drawn over
  // it): the next Paint clears it and draws every cell.
  void Forget() { drawn_.reset(); }

 private:
  void PaintAll(const Screen& screen, Canvas& canvas);
  void PaintChanges(const Screen& screen, Canvas& canvas);

  std::optional<Screen> drawn_;
};

}  // namespace custaddr
