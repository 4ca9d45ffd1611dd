#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "files/dos_name.h"

namespace custaddr {

// Whether any entry has that name: a file, a folder, or a link, even one that
// leads nowhere.
bool EntryExists(const std::filesystem::path& path);
// Whether the name is a file (links followed), not a folder.
bool IsExistingFile(const std::filesystem::path& path);

// Maps drive letters to folders. A drive without its own folder is the
// current folder.
class DriveMap {
 public:
  DriveMap() = default;
  // Reads CUSTADDR_DRIVE_A .. CUSTADDR_DRIVE_Z.
  static DriveMap FromEnvironment();
  void SetFolder(char drive, std::filesystem::path folder);

  // The folder of a drive (0: the current folder); error 71 when it does not exist.
  std::filesystem::path Folder(char drive) const;
  // The host path for a DOS name: an existing file is found whatever the case
  // of its name, under its UTF-8 name or the CP437 bytes DOS-era tools gave
  // it; otherwise the path of a new file in capitals, in UTF-8.
  std::filesystem::path Resolve(std::string_view dosName) const;
  // As Resolve, but only an existing file; error 53 when there is none.
  std::filesystem::path ResolveExisting(std::string_view dosName) const;
  // As Resolve, for a file that is to be written: a symbolic link of that
  // name must lead to a place inside the drive's folder (error 75 otherwise),
  // so no write reaches a file outside it.
  std::filesystem::path ResolveForWriting(std::string_view dosName) const;

 private:
  std::map<char, std::filesystem::path> folders_;
};

}  // namespace custaddr
