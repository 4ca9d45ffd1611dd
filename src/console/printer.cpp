#include "console/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "console/print_line.h"
#include "text/cp437.h"
#include "text/dos_error.h"

extern char** environ;

namespace custaddr {

namespace {

// The shell's exit codes for a command it could not find or run.
constexpr int kShellCannotExecute = 126;
constexpr int kShellNotFound = 127;
constexpr int kCommandBufferBytes = 4096;
// What the error log keeps of the print command's own messages.
constexpr off_t kCommandMessageBytes = 2048;

// Printable ASCII and the printer's own control codes are the same bytes in UTF-8.
bool PassesUnchanged(unsigned char byte) {
  return (byte >= ' ' && byte < 127) || byte == '\r' || byte == '\n' || byte == '\f';
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

class FilePrinterPort : public PrinterPort {
 public:
  explicit FilePrinterPort(std::string path) : path_(std::move(path)) {}

  void Write(std::string_view bytes) override {
    if (!file_) Open();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
    // Flushed at once, so what was printed before a failure is on paper.
    if (!written || std::fflush(file_.get()) != 0) Fail(errno);
  }

  void EndPrintout() override {
    if (!file_) return;
    if (std::fclose(file_.release()) != 0)
      throw DosError(dos_error::kDeviceFault, "the printer file " + path_, errno);
  }

  void AbandonPrintout() noexcept override { file_.reset(); }

 private:
  void Open() {
    file_.reset(std::fopen(path_.c_str(), "ab"));
    // A printer that is not there never answers: the nearest DOS report is the time-out.
    if (!file_) throw DosError(dos_error::kDeviceTimeout, "cannot open the printer file " + path_, errno);
  }

  // Closed on a failure, so the next printout tries the file afresh. A full
  // disk takes no more lines, as a printer out of paper.
  [[noreturn]] void Fail(int errnoValue) {
    file_.reset();
    const bool full = errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG;
    throw DosError(full ? dos_error::kOutOfPaper : dos_error::kDeviceFault,
                   "cannot write to the printer file " + path_, errnoValue);
  }

  std::string path_;
  std::unique_ptr<std::FILE, FileCloser> file_;
};

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~FileDescriptor() { Reset(); }

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// The printout goes to the command's standard input through a socket pair
// rather than a pipe: send() with MSG_NOSIGNAL reports a command that has
// already ended as EPIPE, where a pipe would raise SIGPIPE and end the module.
class PipePrinterPort : public PrinterPort {
 public:
  explicit PipePrinterPort(std::string command) : command_(std::move(command)) {}
  ~PipePrinterPort() override {
    if (child_ > 0) Finish();
  }

  void Write(std::string_view bytes) override {
    if (child_ <= 0) Start();
    while (!bytes.empty()) {
      const ssize_t sent = ::send(socket_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0) {
        const int status = Finish();
        throw DosError(ErrorFromStatus(status),
                       Failure(Ending(status) + ", before it had taken the printout"));
      }
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }

  void EndPrintout() override {
    if (child_ <= 0) return;
    bool leftUnread = false;
    const int status = Finish(&leftUnread);
    if (status != 0) throw DosError(ErrorFromStatus(status), Failure(Ending(status)));
    // A command that ended without reading all of its input printed only part of the printout.
    if (leftUnread) {
      throw DosError(dos_error::kDeviceFault,
                     Failure(Ending(status) + " before it had taken the whole printout"));
    }
  }

  void AbandonPrintout() noexcept override {
    if (child_ > 0) Finish();
  }

 private:
  void Start() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      throw DosError(dos_error::kDeviceTimeout, "cannot connect to the print command " + command_, errno);
    }
    socket_ = FileDescriptor(ends[0]);
    // About a page in flight, as a printer's own buffer holds: a slow command
    // then paces the printout, and the abort key stops it within a page.
    ::setsockopt(socket_.Get(), SOL_SOCKET, SO_SNDBUF, &kCommandBufferBytes, sizeof kCommandBufferBytes);
    const FileDescriptor childEnd(ends[1]);
    messages_ = MessageFile();
    // The child keeps its own copy of its end; ours closes on return, so
    // closing the socket later is the command's end of input.
    child_ = Spawn(childEnd.Get());
  }

  // Where the command's own error messages go, for the error log: a file in
  // memory that cannot grow past the part the log keeps, so a command that
  // writes without end costs no more than that. None when the system has no
  // such file; the messages are then dropped.
  static FileDescriptor MessageFile() {
    FileDescriptor file(::memfd_create("custaddr-print-messages", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!file) return file;
    if (::ftruncate(file.Get(), kCommandMessageBytes) != 0 ||
        ::fcntl(file.Get(), F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0) {
      file.Reset();
    }
    return file;
  }

  pid_t Spawn(int input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    // The command's own messages would land on the module's screen.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (messages_) {
      posix_spawn_file_actions_adddup2(&actions, messages_.Get(), STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::string shell = "/bin/sh";
    std::string flag = "-c";
    char* argv[] = {shell.data(), flag.data(), command_.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      socket_.Reset();
      messages_.Reset();
      throw DosError(dos_error::kDeviceTimeout, "cannot start the print command " + command_, failed);
    }
    return pid;
  }

  // Ends the input and waits for the command; returns its wait status, or -1.
  // Our end stays open until the command has gone, so that the system can
  // report input it left unread (ECONNRESET) in `leftUnread`.
  int Finish(bool* leftUnread = nullptr) {
    ::shutdown(socket_.Get(), SHUT_WR);
    const pid_t child = std::exchange(child_, 0);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -1;
        break;
      }
    }
    int socketError = 0;
    socklen_t length = sizeof socketError;
    ::getsockopt(socket_.Get(), SOL_SOCKET, SO_ERROR, &socketError, &length);
    if (leftUnread != nullptr) *leftUnread = socketError == ECONNRESET;
    socket_.Reset();
    lastMessages_ = TakeMessages();
    return status;
  }

  // What the command wrote to its standard error, its lines joined by "; ".
  std::string TakeMessages() {
    if (!messages_) return {};
    std::string bytes(static_cast<std::size_t>(kCommandMessageBytes), '\0');
    const ssize_t got = ::pread(messages_.Get(), bytes.data(), bytes.size(), 0);
    messages_.Reset();
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    std::string joined;
    std::size_t start = 0;
    while (start < bytes.size()) {
      const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
      std::string_view line = std::string_view(bytes).substr(start, end - start);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
      if (!line.empty()) joined += (joined.empty() ? "" : "; ") + std::string(line);
      start = end + 1;
    }
    return joined;
  }

  // The print command, how it ended and what it said.
  std::string Failure(const std::string& ending) const {
    std::string text = "print command " + command_ + ": " + ending;
    if (!lastMessages_.empty()) text += ": " + lastMessages_;
    return text;
  }

  static std::string Ending(int status) {
    if (status == -1) return "its end could not be told";
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }

  static int ErrorFromStatus(int status) {
    const bool cannotRun = WIFEXITED(status) && (WEXITSTATUS(status) == kShellNotFound ||
                                                 WEXITSTATUS(status) == kShellCannotExecute);
    return cannotRun ? dos_error::kDeviceTimeout : dos_error::kDeviceFault;
  }

  std::string command_;
  FileDescriptor socket_;
  FileDescriptor messages_;
  std::string lastMessages_;
  pid_t child_ = 0;
};

}  // namespace

std::unique_ptr<PrinterPort> MakeFilePrinterPort(std::string path) {
  return std::make_unique<FilePrinterPort>(std::move(path));
}

std::unique_ptr<PrinterPort> MakePipePrinterPort(std::string command) {
  return std::make_unique<PipePrinterPort>(std::move(command));
}

static_assert(Printer::kWidth == kLineWidth);

// The printer as the line rules see it: a full line stays at column 81 until
// the next character or line end, so a line of 80 characters and its line end
// leave no empty line.
class Printer::Line {
 public:
  explicit Line(Printer& printer) : printer_(printer) {}
  int LineColumn() const { return printer_.column_; }
  void EndLine() { printer_.PrinterNewLine(); }
  void WriteOnLine(std::string_view text) {
    printer_.Send(text);
    printer_.column_ += static_cast<int>(text.size());
  }

 private:
  Printer& printer_;
};

void Printer::PrinterText(std::string_view text) {
  Line line(*this);
  PrintTextOn(line, text);
}

void Printer::PrinterNewLine() {
  Send("\r\n");
  column_ = 1;
}

void Printer::PrinterZoneSeparator() {
  Line line(*this);
  PrintZoneSeparatorOn(line);
}

void Printer::PrinterNumber(double number) {
  Line line(*this);
  PrintNumberOn(line, number);
}

void Printer::PrinterFormFeed() {
  Send("\f");
  column_ = 1;
}

void Printer::Flush() {
  if (pending_.empty()) return;
  // Taken out first: after a failure the next printout does not repeat these bytes.
  const std::string bytes = std::exchange(pending_, {});
  port_.Write(bytes);
}

void Printer::Send(std::string_view bytes) {
  const auto unchanged = [](char byte) { return PassesUnchanged(static_cast<unsigned char>(byte)); };
  if (encoding_ == PrinterEncoding::kCp437) {
    pending_.append(bytes);
    return;
  }
  for (const char byte : bytes) {
    if (unchanged(byte)) {
      pending_.push_back(byte);
      continue;
    }
    AppendUtf8(pending_, Cp437ToUnicode(static_cast<unsigned char>(byte)));
  }
}

void Printer::EndPrintout() {
  column_ = 1;
  try {
    Flush();
  } catch (...) {
    port_.AbandonPrintout();
    throw;
  }
  port_.EndPrintout();
}

void Printer::AbandonPrintout() noexcept {
  column_ = 1;
  // What was printed before the error stays printed. A failure here adds
  // nothing: the error that abandoned the printout is the one reported.
  try {
    Flush();
  } catch (const DosError&) {
    pending_.clear();
  }
  port_.AbandonPrintout();
}

}  // namespace custaddr
