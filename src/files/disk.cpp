#include "files/disk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>

#include "text/dos_error.h"

namespace custaddr {

namespace fs = std::filesystem;

const char* DiskCallName(DiskCall call) {
  switch (call) {
    case DiskCall::kOpen:
      return "open";
    case DiskCall::kRead:
      return "read";
    case DiskCall::kWrite:
      return "write";
    case DiskCall::kFlush:
      return "flush";
    case DiskCall::kRename:
      return "rename";
    case DiskCall::kDelete:
      return "delete";
    case DiskCall::kClose:
      return "close";
  }
  return "?";
}

int SystemDisk::Open(const fs::path& path, int flags) {
  return ::open(path.c_str(), flags | O_CLOEXEC, 0666);
}

ssize_t SystemDisk::Read(int fd, char* bytes, std::size_t count, off_t offset) {
  return ::pread(fd, bytes, count, offset);
}

ssize_t SystemDisk::Write(int fd, const char* bytes, std::size_t count, off_t offset) {
  return ::pwrite(fd, bytes, count, offset);
}

int SystemDisk::Flush(int fd) { return ::fsync(fd); }

int SystemDisk::FlushFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = ::fsync(fd);
  const int syncError = errno;
  ::close(fd);
  errno = syncError;
  return result;
}

int SystemDisk::Rename(const fs::path& from, const fs::path& to) {
  return std::rename(from.c_str(), to.c_str());
}

int SystemDisk::Delete(const fs::path& path) { return ::unlink(path.c_str()); }

int SystemDisk::Close(int fd) { return ::close(fd); }

namespace {
// A lock of the given type over the whole file, however long it grows.
struct flock WholeFile(short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
  return whole;
}
}  // namespace

// An open file description lock, not a process-wide one: closing another
// descriptor of the same file (an existence test) leaves it in force, and two
// opens in one process exclude each other as two runs do.
int Disk::Lock(int fd) {
  struct flock whole = WholeFile(F_WRLCK);
  int result = -1;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &whole);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno == EACCES) errno = EAGAIN;
  return result;
}

int Disk::LockedElsewhere(int fd) {
  // A lock for reading conflicts with the lock for writing that Lock takes,
  // and may be tested on a descriptor opened for reading only.
  struct flock whole = WholeFile(F_RDLCK);
  int result = -1;
  do {
    result = ::fcntl(fd, F_OFD_GETLK, &whole);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return -1;
  return whole.l_type == F_UNLCK ? 0 : 1;
}

Disk& TheSystemDisk() {
  static SystemDisk disk;
  return disk;
}

int FlushFolderNames(Disk& disk, const fs::path& folder) {
  if (disk.FlushFolder(folder) == 0 || errno == EINVAL) return 0;
  return errno;
}

DiskFile::~DiskFile() {
  if (fd_ >= 0) disk_.Close(fd_);
}

int DiskFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  return disk_.Close(fd) == 0 ? 0 : errno;
}

void DiskFile::Swap(DiskFile& other) {
  assert(&disk_ == &other.disk_ && "a descriptor is closed on the disk that opened it");
  std::swap(fd_, other.fd_);
}

void ThrowErrno(const std::string& detail) { throw DosError::FromErrno(errno, detail); }

}  // namespace custaddr
