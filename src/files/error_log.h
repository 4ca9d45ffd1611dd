#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace custaddr {

// One error the error trap showed, with what the screen leaves out.
struct ErrorLogEntry {
  std::string billingCodeName;  // CP437; empty before one is open
  int number = 0;               // the DOS error number on the screen
  int location = 0;             // the location number on the screen
  std::string cause;            // what failed and why
};

// The errors of a run, for the administrator: each one line, appended to a
// file (the CUSTADDR_LOG setting) and sent to the system log under the
// identity custaddr. Writing the log never fails the run: a file that cannot
// take the line is told once the run has ended (WriteFailure).
class ErrorLog {
 public:
  // Keeps the last error only.
  ErrorLog() = default;
  ErrorLog(std::optional<std::filesystem::path> file, bool toSystemLog)
      : file_(std::move(file)), toSystemLog_(toSystemLog) {}

  void Append(const ErrorLogEntry& entry);

  // The last error appended, without its time: "ACME: error 25 at line 720:
  // ..."; empty when there was none.
  const std::string& Last() const { return last_; }
  // Why the file could not take a line, or empty.
  const std::string& WriteFailure() const { return writeFailure_; }

  // The entry as the system log gets it.
  static std::string Text(const ErrorLogEntry& entry);
  // The line of the file: the local time, the process, the entry.
  static std::string Line(std::time_t when, const ErrorLogEntry& entry);

 private:
  void AppendToFile(const std::string& line);

  std::optional<std::filesystem::path> file_;
  bool toSystemLog_ = false;
  std::string last_;
  std::string writeFailure_;
};

}  // namespace custaddr
