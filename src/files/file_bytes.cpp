#include "files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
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

  std::string bytes;
  std::array<char, 65536> chunk{};
  for (;;) {
    const ssize_t count = ::read(file.fd(), chunk.data(), chunk.size());
    if (count == 0) return bytes;
    if (count < 0) {
      if (errno == EINTR) continue;
      throw DosError(DosErrorFromErrno(errno), path.string());
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(count));
  }
}

}  // namespace custaddr
