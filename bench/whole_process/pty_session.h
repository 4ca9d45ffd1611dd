#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace custaddr::bench {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A program started in a pseudo-terminal of 80 x 25 in `folder` (also its
// HOME), whose output feeds a libvterm screen. The output is read as it
// comes, so the program never waits for the reader. The program is killed
// with the session unless it has ended.
class PtySession {
 public:
  PtySession(std::vector<std::string> command, const std::filesystem::path& folder);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // False when the text was not on the screen by the timeout.
  bool WaitForText(std::string_view text, milliseconds timeout);
  void Send(std::string_view bytes);
  // Reads until the program has closed the terminal, then reaps it; its exit
  // status (128 + the signal when a signal ended it).
  std::optional<int> WaitForExit(milliseconds timeout);
  // Ends the program with SIGTERM and reaps it; how it ended, as WaitForExit.
  std::optional<int> Terminate(milliseconds timeout);
  // The 25 rows of the screen, for a message.
  std::string Dump() const;

 private:
  std::string Row(int row) const;
  bool ScreenHolds(std::string_view text) const;
  bool ReadOutput(Clock::time_point deadline);

  int master_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

// The environment the programs run in: a UTF-8 terminal, HOME in the folder,
// and the PATH of the caller.
std::vector<std::string> ProgramEnvironment(const std::filesystem::path& folder);

// Pointers to the texts, ended by a null pointer, for exec.
std::vector<char*> Pointers(std::vector<std::string>& texts);

}  // namespace custaddr::bench
