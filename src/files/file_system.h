#pragma once

#include <string_view>

#include "files/drive_map.h"
#include "files/file_table.h"

namespace custaddr {

// 53 when the file does not exist.
void DeleteFile(FileTable& files, std::string_view dosName);
// On the same drive; 53 when the old file is missing, 58 when the new name exists.
void RenameFile(FileTable& files, std::string_view oldName, std::string_view newName);
// Puts a completely written file in the place of another in one step, so the
// target name always holds either the whole old file or the whole new one;
// the folder is flushed before it returns. The source must exist (53); the
// target may or may not.
void ReplaceFile(FileTable& files, std::string_view sourceName, std::string_view targetName);
// Flushes the folder that holds the file, so that the renames and new names
// in it last.
void FlushFolderOf(FileTable& files, std::string_view dosName);
// Whether a file of that name exists (whatever its case).
bool FileExists(const DriveMap& drives, std::string_view dosName);

}  // namespace custaddr
