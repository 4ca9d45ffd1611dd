#include "files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "console/dos_error.h"

namespace custaddr {

namespace {

int OpenForReading(Disk& disk, const std::string& path) {
  // Non-blocking, so a pipe left under a client file's name cannot hang the reader.
  const int fd = disk.Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) ThrowErrno(path);
  return fd;
}

}  // namespace

FileReader::FileReader(const DriveMap& drives, std::string_view dosName, Disk& disk)
    : disk_(disk), path_(drives.ResolveExisting(dosName).string()), file_(disk, OpenForReading(disk, path_)) {
  struct stat status {};
  if (::fstat(file_.get(), &status) != 0) ThrowErrno(path_);
  if (!S_ISREG(status.st_mode)) throw DosError(dos_error::kPathAccessError, path_);
  openedSize_ = static_cast<std::size_t>(status.st_size);
}

std::size_t FileReader::ReadAt(std::size_t offset, std::span<char> into) const {
  std::size_t filled = 0;
  while (filled < into.size()) {
    const ssize_t count = disk_.Read(file_.get(), into.data() + filled, into.size() - filled,
                                     static_cast<off_t>(offset + filled));
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path_);
    }
    filled += static_cast<std::size_t>(count);
  }
  return filled;
}

std::string FileReader::ReadAll() const {
  // One byte more than the size, so the end is seen without a second read
  // when the file has not grown.
  std::string bytes(openedSize_ + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    filled += ReadAt(filled, std::span(bytes).subspan(filled));
    if (filled < bytes.size()) break;
    bytes.resize(bytes.size() * 2);
  }
  bytes.resize(filled);
  return bytes;
}

std::string ReadFileBytes(const DriveMap& drives, std::string_view dosName, Disk& disk) {
  return FileReader(drives, dosName, disk).ReadAll();
}

}  // namespace custaddr
