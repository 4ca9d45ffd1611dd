#include "pty_session.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace custaddr::bench {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// Answers the program's terminal queries (cursor position, device attributes).
void AnswerTerminal(const char* bytes, size_t length, void* user) {
  const int master = *static_cast<int*>(user);
  while (length > 0) {
    const ssize_t written = write(master, bytes, length);
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

std::optional<int> ExitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> ProgramEnvironment(const std::filesystem::path& folder) {
  std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=" + folder.string()};
  if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

PtySession::PtySession(std::vector<std::string> command, const std::filesystem::path& folder) {
  std::vector<std::string> environment = ProgramEnvironment(folder);
  const std::vector<char*> argv = Pointers(command);
  const std::vector<char*> envp = Pointers(environment);
  const std::string place = folder.string();
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  child_ = forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    if (chdir(place.c_str()) != 0) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  vterm_ = vterm_new(kRows, kColumns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, AnswerTerminal, &master_);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  if (!ended_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close(master_);
  vterm_free(vterm_);
}

bool PtySession::WaitForText(std::string_view text, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!ScreenHolds(text)) {
    if (Clock::now() >= deadline || !ReadOutput(deadline)) return false;
  }
  return true;
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("cannot write to the pseudo-terminal");
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

std::optional<int> PtySession::WaitForExit(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (ReadOutput(deadline)) {
    if (Clock::now() >= deadline) return std::nullopt;
  }
  int status = 0;
  if (waitpid(child_, &status, 0) != child_) return std::nullopt;
  ended_ = true;
  return ExitStatus(status);
}

std::optional<int> PtySession::Terminate(milliseconds timeout) {
  kill(child_, SIGTERM);
  return WaitForExit(timeout);
}

std::string PtySession::Dump() const {
  std::string all;
  for (int row = 0; row < kRows; ++row) all += Row(row) + "\n";
  return all;
}

std::string PtySession::Row(int row) const {
  std::string text;
  for (int column = 0; column < kColumns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    const uint32_t c = cell.chars[0] == 0 ? ' ' : cell.chars[0];
    text += c < 128 ? static_cast<char>(c) : '?';
  }
  return text;
}

bool PtySession::ScreenHolds(std::string_view text) const {
  for (int row = 0; row < kRows; ++row) {
    if (Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Takes what the program wrote, waiting for it until the deadline; false
// once the program has closed the terminal.
bool PtySession::ReadOutput(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  pollfd ready{master_, POLLIN, 0};
  const int got = poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0)));
  if (got <= 0) return got == 0 || errno == EINTR;
  char buffer[16384];
  const ssize_t count = read(master_, buffer, sizeof buffer);
  if (count <= 0) return false;
  vterm_input_write(vterm_, buffer, static_cast<size_t>(count));
  return true;
}

}  // namespace custaddr::bench
