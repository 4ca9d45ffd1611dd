#include "files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "console/dos_error.h"

namespace custaddr {

std::string ReadFileBytes(const DriveMap& drives, std::string_view dosName, Disk& disk) {
  const std::filesystem::path path = drives.ResolveExisting(dosName);
  // Non-blocking, so a pipe left under a client file's name cannot hang the reader.
  const DiskFile file(disk, disk.Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) ThrowErrno(path.string());
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) ThrowErrno(path.string());
  if (!S_ISREG(status.st_mode)) throw DosError(dos_error::kPathAccessError, path.string());

  // Read straight into the text; a file still growing is read to its end.
  std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t count =
        disk.Read(file.get(), bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path.string());
    }
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace custaddr
