#include "files/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "console/dos_error.h"

namespace custaddr {

namespace {

// A client file of a megabyte would otherwise take a page fault for every
// page of its text; one call maps them all. Where the system lacks the call,
// the pages are faulted in as they are filled.
void Prefault(std::string& bytes, std::size_t size) {
  constexpr std::size_t kWorthIt = 256 * 1024;
  if (size < kWorthIt) return;
  bytes.reserve(size);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + size) / page * page;
  if (end <= first) return;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace

std::string ReadFileBytes(const DriveMap& drives, std::string_view dosName, Disk& disk) {
  const std::filesystem::path path = drives.ResolveExisting(dosName);
  // Non-blocking, so a pipe left under a client file's name cannot hang the reader.
  const DiskFile file(disk, disk.Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) ThrowErrno(path.string());
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) ThrowErrno(path.string());
  if (!S_ISREG(status.st_mode)) throw DosError(dos_error::kPathAccessError, path.string());

  // Read straight into the text; a file still growing is read to its end.
  std::string bytes;
  Prefault(bytes, static_cast<std::size_t>(status.st_size) + 1);
  bytes.resize(static_cast<std::size_t>(status.st_size) + 1, '\0');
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
