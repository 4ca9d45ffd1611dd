#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace custaddr::e2e {

using std::chrono::milliseconds;

// How long a test waits for the program before it gives up: short, so that a
// hang fails fast, but long enough for a sanitizer build to start.
constexpr milliseconds kWait{5000};

struct SessionOptions {
  std::filesystem::path program;
  std::filesystem::path folder;  // the program's current folder
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> arguments;
  int rows = 25;
  int columns = 80;
  // The terminal's set: UTF-8, or ISO-8859-1 (one byte per character).
  bool latin1 = false;
};

// How the program ended, as the parent sees it.
struct ExitStatus {
  bool exited = false;  // false: killed by a signal
  int code = 0;         // the exit code, or the signal number when killed
};

// The colours of one cell as the terminal shows them: palette indexes 0..15
// (8..15 the bright ones), -1 for the terminal's default colour.
struct CellColour {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
};

// Keys without a character, sent as an xterm in keypad-transmit mode sends them.
enum class Key {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF5,
  kF12
};
std::string_view KeySequence(Key key);

// The program running in a pseudo-terminal whose output feeds a libvterm
// screen, so a test reads what an operator would see.
class PtySession {
 public:
  explicit PtySession(const SessionOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Rows and columns are counted from 1. A row as UTF-8 text, trailing blanks kept.
  std::string Row(int row) const;
  // The UTF-8 text of `count` cells from this one on.
  std::string Text(int row, int column, int count) const;
  char32_t Character(int row, int column) const;
  CellColour Colour(int row, int column) const;
  std::pair<int, int> Cursor() const;  // row, column
  // Every row with its trailing blanks removed, for failure messages.
  std::string Dump() const;

  // Reads the program's output until the condition holds or the time is up.
  bool WaitFor(const std::function<bool()>& condition, milliseconds timeout = kWait);
  // True once some row holds the text.
  bool WaitForText(std::string_view text, milliseconds timeout = kWait);
  bool WaitForCursor(int row, int column, milliseconds timeout = kWait);

  // Every byte the program has written so far, as it wrote them.
  const std::string& Output() const { return output_; }

  void Send(std::string_view bytes);
  void Send(Key key) { Send(KeySequence(key)); }
  void Resize(int rows, int columns);
  void Signal(int number);
  // Reads the output on until the program has ended; nullopt when it runs on.
  std::optional<ExitStatus> WaitForExit(milliseconds timeout = kWait);
  // True while the pseudo-terminal is in the cooked mode a shell expects.
  bool TerminalCooked() const;

 private:
  void ReadOutput(milliseconds wait);
  void Reap();

  bool latin1_ = false;
  std::string output_;
  int master_ = -1;
  pid_t child_ = -1;
  std::optional<ExitStatus> status_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

}  // namespace custaddr::e2e
