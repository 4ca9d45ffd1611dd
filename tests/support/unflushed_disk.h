#pragma once

#include "files/disk.h"

namespace custaddr::test {

// The host's disk without its flushes: for tests that run thousands of
// dialogues looking for crashes and unsound files, where each flush would
// wait for the platter and nothing is cut off.
class UnflushedDisk final : public Disk {
 public:
  int Open(const std::filesystem::path& path, int flags) override { return host_.Open(path, flags); }
  ssize_t Read(int fd, char* bytes, std::size_t count, off_t offset) override {
    return host_.Read(fd, bytes, count, offset);
  }
  ssize_t Write(int fd, const char* bytes, std::size_t count, off_t offset) override {
    return host_.Write(fd, bytes, count, offset);
  }
  int Flush(int) override { return 0; }
  int FlushFolder(const std::filesystem::path&) override { return 0; }
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return host_.Rename(from, to);
  }
  int Delete(const std::filesystem::path& path) override { return host_.Delete(path); }
  int Close(int fd) override { return host_.Close(fd); }
  int Lock(int fd) override { return host_.Lock(fd); }

 private:
  SystemDisk host_;
};

}  // namespace custaddr::test
