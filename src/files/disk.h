#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

namespace custaddr {

// The kinds of call the files layer makes on the disk.
enum class DiskCall { kOpen, kRead, kWrite, kFlush, kRename, kDelete, kClose };
inline constexpr int kDiskCallKinds = 7;
const char* DiskCallName(DiskCall call);

// Every open, read, write, flush, rename, delete and close of the files layer
// goes through one Disk, so a test can put its own in the place of the real
// one: fail a chosen call, stop the run at it, or keep a journal of what
// reached the disk. The calls are the POSIX ones and fail the same way: -1
// with errno set.
class Disk {
 public:
  virtual ~Disk() = default;
  // open(2) with the mode 0666; the descriptor is closed through Close.
  virtual int Open(const std::filesystem::path& path, int flags) = 0;
  // pread(2) and pwrite(2).
  virtual ssize_t Read(int fd, char* bytes, std::size_t count, off_t offset) = 0;
  virtual ssize_t Write(int fd, const char* bytes, std::size_t count, off_t offset) = 0;
  // fsync(2) of an open file.
  virtual int Flush(int fd) = 0;
  // fsync(2) of a folder, so that the names renamed, created or deleted in it last.
  virtual int FlushFolder(const std::filesystem::path& folder) = 0;
  // rename(2): an existing `to` is replaced in one step.
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // unlink(2): a symbolic link is removed itself, never what it points to.
  virtual int Delete(const std::filesystem::path& path) = 0;
  virtual int Close(int fd) = 0;
  // An advisory lock for writing on the whole file open on fd, held by that
  // open file: a second open of the same file, in this process or another
  // (over a shared folder too), cannot take it until the descriptor is
  // closed. Does not wait: -1 with errno EAGAIN when another holds it. The
  // host's own lock serves every disk whose descriptors are the host's.
  virtual int Lock(int fd);
  // Whether another open file holds such a lock on the file open on fd (a
  // descriptor open for reading will do), without taking one, so the run
  // holding it is never held up: 1 when one does, 0 when none does, -1 with
  // errno set when the host cannot tell.
  virtual int LockedElsewhere(int fd);
};

// The host file system itself. It holds no state, so one serves every table.
class SystemDisk final : public Disk {
 public:
  int Open(const std::filesystem::path& path, int flags) override;
  ssize_t Read(int fd, char* bytes, std::size_t count, off_t offset) override;
  ssize_t Write(int fd, const char* bytes, std::size_t count, off_t offset) override;
  int Flush(int fd) override;
  int FlushFolder(const std::filesystem::path& folder) override;
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int Delete(const std::filesystem::path& path) override;
  int Close(int fd) override;
};

Disk& TheSystemDisk();

// FlushFolder, with a folder whose file system cannot flush one (EINVAL)
// taken as flushed: its names are as durable as they get there. 0, or the
// error number, which errno still holds.
int FlushFolderNames(Disk& disk, const std::filesystem::path& folder);

// Owns one descriptor opened on a Disk. Close reports a failed close; the
// destructor, reached only on cleanup, cannot.
class DiskFile {
 public:
  DiskFile(Disk& disk, int fd) : disk_(disk), fd_(fd) {}
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;
  ~DiskFile();

  int get() const { return fd_; }
  // The errno of a failed close, or 0.
  int Close();
  // Gives up the descriptor without closing it.
  int Release() { return std::exchange(fd_, -1); }
  // Exchanges the descriptors of two files of the same disk.
  void Swap(DiskFile& other);

 private:
  Disk& disk_;
  int fd_;
};

// Throws the DOS error nearest to errno, with the detail as its text.
[[noreturn]] void ThrowErrno(const std::string& detail);

}  // namespace custaddr
