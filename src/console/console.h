#pragma once

#include <functional>
#include <string>
#include <utility>

#include "console/display.h"
#include "console/key_source.h"
#include "console/screen.h"

namespace custaddr {

// The screen with its keyboard. The display is drawn when the program waits
// for a key, so a dialogue that prints many lines costs one update, and when a
// long operation has written its notice (ShowNow).
class Console {
 public:
  Console(Display& display, KeySource& keys) : display_(display), keys_(keys) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // One key as a one-character text, without echo; a key without a character
  // (an arrow, a function key) gives the code-0 character, its scan code taken with it.
  std::string ReadKey();
  // One key that has a character, for a question any key answers: a key
  // without one is passed over, so a stray arrow stores nothing.
  std::string ReadCharacterKey();
  // One edited line with echo; the text without the line end.
  std::string ReadLine();
  // The next waiting key as ReadKey gives it, or the empty text at once. Draws
  // nothing, so a printout may poll between every item it prints.
  std::string PollKey();
  // Draws the screen at once: a long operation calls it once its notice is
  // written, so the operator reads the notice while the work goes on.
  void ShowNow() { display_.Show(screen_); }
  // Runs before every wait for a key, ahead of the draw (a poll waits for
  // none): the module flushes there what it has written, so the screen the
  // operator answers never shows as done what a power cut could still take
  // back. What it throws reaches the caller of the read.
  void SetBeforeKeyWait(std::function<void()> hook) { beforeKeyWait_ = std::move(hook); }

 private:
  void BeforeKeyWait() {
    if (beforeKeyWait_) beforeKeyWait_();
  }

  Screen screen_;
  Display& display_;
  KeySource& keys_;
  std::function<void()> beforeKeyWait_;
};

}  // namespace custaddr
