#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/display.h"
#include "console/key_sequence.h"
#include "console/key_source.h"
#include "console/screen.h"
#include "console/screen_painter.h"
#include "console/terminal_charset.h"

struct screen;  // curses' SCREEN

namespace custaddr {

// A termination signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) reached the program
// while it waited for a key. The catcher closes the files, restores the
// terminal and exits with 128 + the signal number, as a shell reports it.
class Terminated : public std::runtime_error {
 public:
  explicit Terminated(int signalNumber);
  int Signal() const { return signal_; }

 private:
  int signal_;
};

// The termination signal received and not yet acted on, or 0.
int PendingSignal();

// The notice shown in place of the screen on a terminal smaller than 80x25,
// in lines that fit `columns`, broken between words (a word too long for
// the width is cut), as many as `rows` holds.
std::vector<std::string> SmallTerminalNotice(int columns, int rows);

// The real text screen and keyboard: the 80x25 grid drawn with curses at the
// top left of the terminal, keys translated to DOS key bytes. Each Show hands
// curses only the cells that changed since the last one.
class Terminal : public Display, public KeySource, private Canvas {
 public:
  // Starts curses on the process's terminal, in colour unless `colours` is
  // false or the terminal has none; std::runtime_error when it cannot start,
  // or when the terminal type cannot place the cursor.
  explicit Terminal(bool colours = true);
  // Starts curses on these streams as a terminal of this type (benchmarks).
  Terminal(const char* terminalType, std::FILE* output, std::FILE* input);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Termination signals only set a flag, so they never interrupt a file write;
  // WaitKey and PollKey turn the flag into Terminated. Safe to call again.
  static void InstallSignalHandlers();

  void Show(const Screen& screen) override;
  // Hands curses every cell of the screen again, as after a resize.
  void Repaint();
  unsigned char WaitKey() override;
  std::optional<unsigned char> PollKey() override;

  // Ends curses, giving the terminal back to the shell as it was. Safe to call twice.
  void Restore();
  // For the hand-over to a sibling program: ends curses, then leaves the screen
  // on the terminal as the text screen kept it, so the next program starts
  // over the module's last lines.
  void ReleaseKeepingScreen(const Screen& screen);

 private:
  struct Colour {
    short pair = 0;
    unsigned attributes = 0;
  };

  void Start(const char* terminalType, std::FILE* output, std::FILE* input);
  bool Fits() const;
  void Redraw();
  void DrawNotice();
  void Clear() override;
  void PutCell(int row, int column, Cell cell) override;
  void PlaceCursor(const Screen& screen) override;
  void Present() override;
  void SetCursorVisibility(int visibility);
  Colour ColourOf(unsigned char attribute);
  short PairFor(short foreground, short background);
  // One read: a key byte, or nullopt when no key came in time or the key gave none.
  std::optional<unsigned char> ReadKey(int waitMilliseconds);
  // One byte from the terminal, KEY_RESIZE, or ERR when none came in time.
  int ReadByte(int waitMilliseconds);
  void ReadSequenceFrom(int first);
  std::optional<unsigned char> TakeKey();
  void Resized();

  ::screen* curses_ = nullptr;
  bool active_ = false;
  bool coloursAllowed_ = true;
  bool colours_ = false;
  bool brightColours_ = false;
  short nextPair_ = 1;
  // 0: not allocated yet, -1: no pair left.
  std::array<short, 128> pairs_{};
  std::optional<Screen> lastScreen_;
  ScreenPainter painter_;
  int cursorVisibility_ = -1;
  TerminalCharset charset_;
  KeySequences sequences_;
  // Key codes read and not yet delivered: a scan code, or the rest of a paste.
  std::string keys_;
  int earlyEmptyReads_ = 0;
};

}  // namespace custaddr
