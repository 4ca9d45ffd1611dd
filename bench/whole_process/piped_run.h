#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "whole_process/pty_session.h"

namespace custaddr::bench {

// How a program run with its output into pipes ended.
struct PipedRun {
  double seconds = 0;  // from exec to exit
  int status = -1;     // the exit status, 128 + the signal when a signal ended it
  std::string out;
  std::string err;
};

// Runs the command (looked up in PATH) in `folder` with ProgramEnvironment,
// standard output and error into pipes drained as the program fills them.
PipedRun RunPiped(std::vector<std::string> command, const std::filesystem::path& folder,
                  milliseconds timeout);

}  // namespace custaddr::bench
