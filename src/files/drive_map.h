#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace custaddr {

// A DOS file name split into its parts, after the DOS rules: the name cut to
// 8 characters, the extension to 3.
struct DosFileName {
  char drive = 0;  // 'A'..'Z', or 0 when the name has no drive (the current folder)
  std::string name;
  std::string extension;
  // NAME.EXT in capitals, as a new file is created.
  std::string HostName() const;
};

// Splits and checks a name such as "B:SMITH.KEY" or "DISKDRVE". A bad drive
// designation or a character DOS refuses in a name fails with error 64.
DosFileName ParseDosFileName(std::string_view dosName);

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
  // of its name; otherwise the path of a new file in capitals.
  std::filesystem::path Resolve(std::string_view dosName) const;
  // As Resolve, but only an existing file; error 53 when there is none.
  std::filesystem::path ResolveExisting(std::string_view dosName) const;

 private:
  std::map<char, std::filesystem::path> folders_;
};

}  // namespace custaddr
