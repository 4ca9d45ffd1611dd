#pragma once

#include <string_view>

#include "console/screen.h"
#include "files/drive_map.h"

namespace custaddr {

// Lists the names matching a pattern such as "B:*.ADD" on the screen, in
// 18-character columns, then the free bytes of the drive; 53 when nothing matches.
void ListFiles(Screen& screen, const DriveMap& drives, std::string_view pattern);

}  // namespace custaddr
