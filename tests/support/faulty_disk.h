#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/disk.h"

namespace custaddr::test {

// Thrown where a FaultyDisk stops the run: the process is taken as killed
// just before that call, which never happens. It is no DosError and no
// std::exception, so no handler of the module catches it.
struct RunStopped {
  DiskCall call;
  std::filesystem::path path;
};

// The real disk with faults on chosen calls, and a journal of what reached
// the file system.
class FaultyDisk final : public Disk {
 public:
  using FileId = std::uint64_t;

  explicit FaultyDisk(Disk& real = TheSystemDisk()) : real_(real) {}

  // The nth call of that kind from now (1: the next one) fails with the errno,
  // and with fromThenOn every later call of the kind as well.
  void FailAt(DiskCall call, int n, int errnoValue, bool fromThenOn = false);
  // The nth call of that kind from now is not made: RunStopped is thrown in
  // its place, and every later call but a close is stopped the same way.
  void StopAt(DiskCall call, int n);
  // Removes the faults; the counts and the journal stay.
  void ClearFaults();

  // The calls of a kind made or tried so far.
  int Count(DiskCall call) const { return counts_[Index(call)]; }
  using Counts = std::array<int, kDiskCallKinds>;
  const Counts& AllCounts() const { return counts_; }
  bool Stopped() const { return stopped_; }

  // What reached the file system, in order: data written, files and folders
  // flushed, names created (an open entry), renamed and deleted. `file` names
  // the file the entry changes, whatever names it has had, so a reader can
  // tell which writes a flush made last and which file a rename moved.
  struct Entry {
    DiskCall call;
    std::filesystem::path path;
    std::filesystem::path to;  // a rename's new name
    off_t offset = 0;          // a write's place
    std::string bytes;         // a write's bytes
    FileId file = 0;           // 0 for a folder's flush
    int callNo = 0;            // the count of calls of the kind, this one included
  };
  const std::vector<Entry>& Journal() const { return journal_; }
  // The file a name leads to now, as the journal names it; 0 when there is none.
  FileId FileAt(const std::filesystem::path& path);

  // Whether a flush reaches the real disk. The journal says what was flushed,
  // which is all a test needs; a benchmark of the flushes' cost turns them on.
  void SetRealFlushes(bool real) { realFlushes_ = real; }

  int Open(const std::filesystem::path& path, int flags) override;
  ssize_t Read(int fd, char* bytes, std::size_t count, off_t offset) override;
  ssize_t Write(int fd, const char* bytes, std::size_t count, off_t offset) override;
  int Flush(int fd) override;
  int FlushFolder(const std::filesystem::path& folder) override;
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int Delete(const std::filesystem::path& path) override;
  int Close(int fd) override;
  int Lock(int fd) override {
    if (beforeLock) beforeLock();
    return real_.Lock(fd);
  }
  // Runs just before each lock is taken: a test does there what another run
  // does between the open of a file and its lock.
  std::function<void()> beforeLock;

 private:
  struct Fault {
    int at = 0;  // the count of the call
    int errnoValue = 0;
    bool fromThenOn = false;
    bool stop = false;
  };

  static std::size_t Index(DiskCall call) { return static_cast<std::size_t>(call); }
  // Counts the call; throws RunStopped, or sets errno and answers true when it is to fail.
  bool Faulted(DiskCall call, const std::filesystem::path& path);
  std::filesystem::path PathOf(int fd) const;
  FileId IdOf(int fd) const;
  // Each file the disk has seen, by its inode; a file created anew gets a new
  // id even where the file system hands out the inode of a deleted one.
  FileId IdOfInode(std::uint64_t inode, bool created);

  Disk& real_;
  Counts counts_{};
  std::array<std::optional<Fault>, kDiskCallKinds> faults_{};
  bool stopped_ = false;
  std::map<int, std::filesystem::path> paths_;
  std::map<int, FileId> ids_;
  std::map<std::uint64_t, FileId> inodes_;
  FileId lastId_ = 0;
  bool realFlushes_ = false;
  std::vector<Entry> journal_;
};

// One fault to try at one call: the call fails with EIO, or the run stops there.
struct DiskFault {
  DiskCall call;
  int n;  // the nth call of the kind from the arming on
  bool stop;

  void ArmOn(FaultyDisk& disk) const;
  std::string Describe() const;
};

// Both faults at every call of these kinds that an operation made between
// two readings of the counts.
std::vector<DiskFault> FaultsAtEveryCall(const FaultyDisk::Counts& before, const FaultyDisk::Counts& after,
                                         std::initializer_list<DiskCall> kinds = {
                                             DiskCall::kOpen, DiskCall::kRead, DiskCall::kWrite,
                                             DiskCall::kFlush, DiskCall::kRename, DiskCall::kDelete});

}  // namespace custaddr::test
