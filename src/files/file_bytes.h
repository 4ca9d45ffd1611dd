#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "files/disk.h"
#include "files/drive_map.h"

namespace custaddr {

// An existing regular file opened for reading without creating, locking or
// changing anything, so a running module is not disturbed. 53 when the file
// does not exist; a folder, device or pipe in its place is refused with 75;
// other failures carry their DOS numbers.
class FileReader {
 public:
  FileReader(const DriveMap& drives, std::string_view dosName, Disk& disk = TheSystemDisk());
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The size the file had when it was opened.
  std::size_t OpenedSize() const { return openedSize_; }
  // Reads from byte `offset` on until `into` is full or the file ends (a
  // file still growing is read on); how many bytes it read.
  std::size_t ReadAt(std::size_t offset, std::span<char> into) const;
  // Everything the file holds, read from its start to its end.
  std::string ReadAll() const;
  // Whether a module holds the lock on the file; a host that cannot tell
  // counts as none holding it.
  bool LockedElsewhere() const { return disk_.LockedElsewhere(file_.get()) == 1; }

 private:
  Disk& disk_;
  std::string path_;
  DiskFile file_;
  std::size_t openedSize_ = 0;
};

// The whole content of an existing regular file, read as FileReader reads it.
std::string ReadFileBytes(const DriveMap& drives, std::string_view dosName, Disk& disk = TheSystemDisk());

}  // namespace custaddr
