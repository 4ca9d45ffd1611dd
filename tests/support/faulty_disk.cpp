#include "support/faulty_disk.h"

#include <fcntl.h>

#include <cerrno>

#include "files/drive_map.h"

namespace custaddr::test {

namespace fs = std::filesystem;

void FaultyDisk::FailAt(DiskCall call, int n, int errnoValue, bool fromThenOn) {
  faults_[Index(call)] = Fault{Count(call) + n, errnoValue, fromThenOn, false};
}

void FaultyDisk::StopAt(DiskCall call, int n) {
  faults_[Index(call)] = Fault{Count(call) + n, 0, false, true};
}

void FaultyDisk::ClearFaults() {
  faults_ = {};
  stopped_ = false;
}

bool FaultyDisk::Faulted(DiskCall call, const fs::path& path) {
  const int count = ++counts_[Index(call)];
  if (stopped_) throw RunStopped{call, path};
  const std::optional<Fault>& fault = faults_[Index(call)];
  if (!fault) return false;
  const bool due = count == fault->at || (fault->fromThenOn && count > fault->at);
  if (!due) return false;
  if (fault->stop) {
    stopped_ = true;
    throw RunStopped{call, path};
  }
  errno = fault->errnoValue;
  return true;
}

fs::path FaultyDisk::PathOf(int fd) const {
  const auto it = paths_.find(fd);
  return it == paths_.end() ? fs::path() : it->second;
}

int FaultyDisk::Open(const fs::path& path, int flags) {
  if (Faulted(DiskCall::kOpen, path)) return -1;
  const bool existed = EntryExists(path);
  const int fd = real_.Open(path, flags);
  if (fd < 0) return fd;
  paths_[fd] = path;
  if (!existed) journal_.push_back({DiskCall::kOpen, path, {}, 0, {}});
  return fd;
}

ssize_t FaultyDisk::Read(int fd, char* bytes, std::size_t count, off_t offset) {
  if (Faulted(DiskCall::kRead, PathOf(fd))) return -1;
  return real_.Read(fd, bytes, count, offset);
}

ssize_t FaultyDisk::Write(int fd, const char* bytes, std::size_t count, off_t offset) {
  if (Faulted(DiskCall::kWrite, PathOf(fd))) return -1;
  const ssize_t written = real_.Write(fd, bytes, count, offset);
  if (written > 0) {
    journal_.push_back(
        {DiskCall::kWrite, PathOf(fd), {}, offset, std::string(bytes, static_cast<std::size_t>(written))});
  }
  return written;
}

int FaultyDisk::Flush(int fd) {
  if (Faulted(DiskCall::kFlush, PathOf(fd))) return -1;
  const int result = real_.Flush(fd);
  if (result == 0) journal_.push_back({DiskCall::kFlush, PathOf(fd), {}, 0, {}});
  return result;
}

int FaultyDisk::FlushFolder(const fs::path& folder) {
  if (Faulted(DiskCall::kFlush, folder)) return -1;
  const int result = real_.FlushFolder(folder);
  if (result == 0) journal_.push_back({DiskCall::kFlush, folder, {}, 0, {}});
  return result;
}

int FaultyDisk::Rename(const fs::path& from, const fs::path& to) {
  if (Faulted(DiskCall::kRename, from)) return -1;
  const int result = real_.Rename(from, to);
  if (result == 0) journal_.push_back({DiskCall::kRename, from, to, 0, {}});
  return result;
}

int FaultyDisk::Delete(const fs::path& path) {
  if (Faulted(DiskCall::kDelete, path)) return -1;
  const int result = real_.Delete(path);
  if (result == 0) journal_.push_back({DiskCall::kDelete, path, {}, 0, {}});
  return result;
}

// A close changes nothing on the disk, and the files of a stopped run are
// still closed as the test cleans up.
int FaultyDisk::Close(int fd) {
  ++counts_[Index(DiskCall::kClose)];
  paths_.erase(fd);
  return real_.Close(fd);
}

void DiskFault::ArmOn(FaultyDisk& disk) const {
  if (stop) {
    disk.StopAt(call, n);
    return;
  }
  disk.FailAt(call, n, EIO);
}

std::string DiskFault::Describe() const {
  return std::string(stop ? "stop at " : "fail ") + DiskCallName(call) + " " + std::to_string(n);
}

std::vector<DiskFault> FaultsAtEveryCall(const FaultyDisk::Counts& before, const FaultyDisk::Counts& after,
                                         std::initializer_list<DiskCall> kinds) {
  std::vector<DiskFault> faults;
  for (const DiskCall call : kinds) {
    const auto kind = static_cast<std::size_t>(call);
    for (int n = 1; n <= after[kind] - before[kind]; ++n) {
      faults.push_back({call, n, false});
      faults.push_back({call, n, true});
    }
  }
  return faults;
}

}  // namespace custaddr::test
