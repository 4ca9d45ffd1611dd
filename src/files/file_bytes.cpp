#include "files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/dos_error.h"

namespace custaddr {

namespace {

class ReadOnlyDescriptor {
 public:
  explicit ReadOnlyDescriptor(const std::filesystem::path& path)
      // Non-blocking, so a pipe left under a client file's name cannot hang the reader.
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
  ~ReadOnlyDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyDescriptor(const ReadOnlyDescriptor&) = delete;
  ReadOnlyDescriptor& operator=(const ReadOnlyDescriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string ReadFileBytes(const DriveMap& drives, std::string_view dosName) {
  const std::filesystem::path path = drives.ResolveExisting(dosName);
  const ReadOnlyDescriptor file(path);
  if (file.fd() < 0) throw DosError(DosErrorFromErrno(errno), path.string());
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0) throw DosError(DosErrorFromErrno(errno), path.string());
  if (!S_ISREG(status.st_mode)) throw DosError(dos_error::kPathAccessError, path.string());

  // Read straight into the text; a file still growing is read to its end.
  std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t count = ::read(file.fd(), bytes.data() + filled, bytes.size() - filled);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      throw DosError(DosErrorFromErrno(errno), path.string());
    }
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace custaddr
