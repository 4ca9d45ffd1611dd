#pragma once

#include "console/screen.h"

namespace custaddr {

// Shows a Screen. The terminal one draws it with curses; tests use none.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Show(const Screen& screen) = 0;
};

}  // namespace custaddr
