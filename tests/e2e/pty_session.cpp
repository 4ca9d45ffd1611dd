#include "e2e/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "text/cp437.h"

namespace custaddr::e2e {
namespace {

constexpr milliseconds kPollStep{20};

// Passed on to the program so that a sanitizer build reports as it was told.
constexpr const char* kInherited[] = {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

int PaletteIndex(const VTermColor& colour, bool isDefault) {
  if (isDefault || !VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  return colour.indexed.idx;
}

std::vector<std::string> EnvironmentOf(const SessionOptions& options) {
  std::vector<std::string> environment;
  for (const char* name : kInherited) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  for (const auto& [name, value] : options.environment) environment.push_back(name + "=" + value);
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void AnswerTerminalQueries(const char* bytes, size_t length, void* user) {
  const int master = *static_cast<int*>(user);
  while (length > 0) {
    const ssize_t written = write(master, bytes, length);
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) AppendUtf8(text, static_cast<unsigned char>(byte));
  return text;
}

}  // namespace

std::string_view KeySequence(Key key) {
  switch (key) {
    case Key::kUp:
      return "\x1bOA";
    case Key::kDown:
      return "\x1bOB";
    case Key::kLeft:
      return "\x1bOD";
    case Key::kRight:
      return "\x1bOC";
    case Key::kHome:
      return "\x1bOH";
    case Key::kEnd:
      return "\x1bOF";
    case Key::kPageUp:
      return "\x1b[5~";
    case Key::kPageDown:
      return "\x1b[6~";
    case Key::kInsert:
      return "\x1b[2~";
    case Key::kDelete:
      return "\x1b[3~";
    case Key::kF1:
      return "\x1bOP";
    case Key::kF5:
      return "\x1b[15~";
    case Key::kF12:
      return "\x1b[24~";
  }
  return {};
}

PtySession::PtySession(const SessionOptions& options) : latin1_(options.latin1) {
  // Everything the child needs is built before the fork: after it only exec follows.
  std::vector<std::string> arguments = {options.program.string()};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = EnvironmentOf(options);
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(environment);
  const std::string folder = options.folder.string();

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  child_ = forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  vterm_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, AnswerTerminalQueries, &master_);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  if (!status_) {
    kill(child_, SIGKILL);
    int ignored = 0;
    waitpid(child_, &ignored, 0);
  }
  close(master_);
  vterm_free(vterm_);
}

std::string PtySession::Row(int row) const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  return Text(row, 1, columns);
}

std::string PtySession::Text(int row, int column, int count) const {
  std::string text;
  for (int offset = 0; offset < count; ++offset) AppendUtf8(text, Character(row, column + offset));
  return text;
}

char32_t PtySession::Character(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

CellColour PtySession::Colour(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return CellColour{PaletteIndex(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)),
                    PaletteIndex(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)), cell.attrs.bold != 0,
                    cell.attrs.blink != 0};
}

std::pair<int, int> PtySession::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

std::string PtySession::Dump() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  std::string all;
  for (int row = 1; row <= rows; ++row) {
    std::string line = Row(row);
    line.erase(line.find_last_not_of(' ') + 1);
    all += line + "\n";
  }
  return all;
}

bool PtySession::WaitFor(const std::function<bool()>& condition, milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ReadOutput(kPollStep);
  }
}

bool PtySession::WaitForText(std::string_view text, milliseconds timeout) {
  return WaitFor(
      [&] {
        int rows = 0;
        int columns = 0;
        vterm_get_size(vterm_, &rows, &columns);
        for (int row = 1; row <= rows; ++row) {
          if (Row(row).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

bool PtySession::WaitForCursor(int row, int column, milliseconds timeout) {
  return WaitFor([&] { return Cursor() == std::pair{row, column}; }, timeout);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("cannot write to the pseudo-terminal");
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void PtySession::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  vterm_set_size(vterm_, rows, columns);
  // The kernel sends SIGWINCH to the program, as a terminal window does.
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::Signal(int number) { kill(child_, number); }

std::optional<ExitStatus> PtySession::WaitForExit(milliseconds timeout) {
  WaitFor(
      [&] {
        Reap();
        return status_.has_value();
      },
      timeout);
  // What the program wrote just before it ended is still in the pseudo-terminal.
  ReadOutput(milliseconds{0});
  return status_;
}

bool PtySession::TerminalCooked() const {
  termios settings{};
  if (tcgetattr(master_, &settings) != 0) return false;
  return (settings.c_lflag & ICANON) != 0 && (settings.c_lflag & ECHO) != 0 && (settings.c_lflag & ISIG) != 0;
}

void PtySession::ReadOutput(milliseconds wait) {
  pollfd ready{master_, POLLIN, 0};
  int timeout = static_cast<int>(wait.count());
  char buffer[4096];
  // Everything already written is taken at once; only an empty pipe waits.
  while (poll(&ready, 1, timeout) > 0) {
    const ssize_t count = (ready.revents & POLLIN) != 0 ? read(master_, buffer, sizeof buffer) : 0;
    if (count <= 0) {
      // Hung up: the program and its children have closed the terminal. Wait
      // as asked, so that a caller polling for the exit does not spin.
      if (timeout > 0) usleep(static_cast<useconds_t>(timeout) * 1000U);
      return;
    }
    const std::string_view bytes(buffer, static_cast<size_t>(count));
    output_ += bytes;
    // libvterm reads only UTF-8 in full: a Latin-1 terminal's bytes are
    // turned into the characters they stand for.
    const std::string text = latin1_ ? Latin1ToUtf8(bytes) : std::string(bytes);
    vterm_input_write(vterm_, text.data(), text.size());
    timeout = 0;
  }
}

void PtySession::Reap() {
  if (status_) return;
  int raw = 0;
  if (waitpid(child_, &raw, WNOHANG) != child_) return;
  if (WIFEXITED(raw)) status_ = ExitStatus{true, WEXITSTATUS(raw)};
  if (WIFSIGNALED(raw)) status_ = ExitStatus{false, WTERMSIG(raw)};
}

}  // namespace custaddr::e2e
