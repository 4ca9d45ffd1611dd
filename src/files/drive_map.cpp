#include "files/drive_map.h"

#include <cstdlib>
#include <system_error>

#include "console/dos_error.h"
#include "files/dos_name.h"

namespace custaddr {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtensionWidth = 3;

bool EntryExists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// Names copied from DOS disks often arrive in lower case; the sibling programs
// still ask for them in capitals, so any case of the same name is the file.
std::optional<fs::path> FindIgnoringCase(const fs::path& folder, const std::string& hostName) {
  std::error_code error;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    if (!EqualIgnoringAsciiCase(candidate, hostName)) continue;
    if (!found || candidate < found->filename().string()) found = it->path();
  }
  if (error) throw DosError(DosErrorFromErrno(error.value()), folder.string());
  return found;
}

char DriveKey(char drive) {
  if (drive == 0) return 0;
  if (drive >= 'a' && drive <= 'z') return static_cast<char>(drive - 'a' + 'A');
  if (drive >= 'A' && drive <= 'Z') return drive;
  throw DosError(dos_error::kBadFileName, std::string(1, drive) + ":");
}

}  // namespace

std::string DosFileName::HostName() const {
  if (extension.empty()) return AsciiUpper(name);
  return AsciiUpper(name) + "." + AsciiUpper(extension);
}

DosFileName ParseDosFileName(std::string_view dosName) {
  const DosNameParts parts = SplitDosName(dosName, false);
  if (parts.name.empty()) throw DosError(dos_error::kBadFileName, std::string(dosName));
  DosFileName parsed;
  parsed.drive = parts.drive;
  parsed.name = std::string(parts.name.substr(0, kNameWidth));
  parsed.extension = std::string(parts.extension.substr(0, kExtensionWidth));
  return parsed;
}

DriveMap DriveMap::FromEnvironment() {
  DriveMap drives;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    const std::string variable = std::string("CUSTADDR_DRIVE_") + drive;
    const char* folder = std::getenv(variable.c_str());
    if (folder != nullptr && *folder != '\0') drives.SetFolder(drive, folder);
  }
  return drives;
}

void DriveMap::SetFolder(char drive, fs::path folder) { folders_[DriveKey(drive)] = std::move(folder); }

fs::path DriveMap::Folder(char drive) const {
  auto it = folders_.find(DriveKey(drive));
  if (it == folders_.end()) it = folders_.find(0);
  const fs::path folder = it == folders_.end() ? fs::path(".") : it->second;
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw DosError(dos_error::kDiskNotReady, folder.string());
  return folder;
}

fs::path DriveMap::Resolve(std::string_view dosName) const {
  const DosFileName parsed = ParseDosFileName(dosName);
  const fs::path folder = Folder(parsed.drive);
  const std::string hostName = parsed.HostName();
  const fs::path capitals = folder / hostName;
  if (EntryExists(capitals)) return capitals;
  return FindIgnoringCase(folder, hostName).value_or(capitals);
}

fs::path DriveMap::ResolveExisting(std::string_view dosName) const {
  const fs::path path = Resolve(dosName);
  std::error_code error;
  if (!fs::exists(path, error) || fs::is_directory(path, error)) {
    throw DosError(dos_error::kFileNotFound, std::string(dosName));
  }
  return path;
}

}  // namespace custaddr
