#include "files/error_log.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/cp437.h"

namespace custaddr {

namespace {

// A line of the log is one line: a line break or another control character
// in a file name or in a print command's message becomes a blank.
std::string OneLine(std::string text) {
  for (char& c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < ' ' || code == 127) c = ' ';
  }
  return text;
}

std::string LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  return std::string(text, length);
}

bool WriteWhole(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = ENOSPC;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

std::string ErrorLog::Text(const ErrorLogEntry& entry) {
  const std::string code =
      entry.billingCodeName.empty() ? "no billing code open" : Cp437ToUtf8(entry.billingCodeName);
  std::string text =
      code + ": error " + std::to_string(entry.number) + " at line " + std::to_string(entry.location);
  if (!entry.cause.empty()) text += ": " + entry.cause;
  return OneLine(std::move(text));
}

std::string ErrorLog::Line(std::time_t when, const ErrorLogEntry& entry) {
  return LocalTime(when) + " custaddr[" + std::to_string(::getpid()) + "] " + Text(entry) + "\n";
}

void ErrorLog::Append(const ErrorLogEntry& entry) {
  last_ = Text(entry);
  if (toSystemLog_) {
    openlog("custaddr", LOG_PID | LOG_NDELAY, LOG_USER);
    syslog(LOG_ERR, "%s", last_.c_str());
    closelog();
  }
  if (file_) AppendToFile(Line(std::time(nullptr), entry));
}

// Opened for each line and closed at once: several runs share one log, and
// each line goes in one write at the end of the file.
void ErrorLog::AppendToFile(const std::string& line) {
  const int fd = ::open(file_->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (!WriteWhole(fd, line)) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
  }
  if (error == 0) return;
  writeFailure_ = "cannot write the error log " + file_->string() + ": " + std::strerror(error);
}

}  // namespace custaddr
