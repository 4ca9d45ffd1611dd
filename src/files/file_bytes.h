#pragma once

#include <string>
#include <string_view>

#include "files/disk.h"
#include "files/drive_map.h"

namespace custaddr {

// The whole content of an existing regular file, read without creating,
// locking or changing anything, so a running module is not disturbed.
// 53 when the file does not exist; a folder, device or pipe in its place is
// refused with 75; other failures carry their DOS numbers.
std::string ReadFileBytes(const DriveMap& drives, std::string_view dosName, Disk& disk = TheSystemDisk());

}  // namespace custaddr
