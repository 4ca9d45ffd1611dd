#include "files/drive_map.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "text/dos_error.h"
#include "text/text.h"

namespace custaddr {

namespace fs = std::filesystem;

namespace {

// Names copied from DOS disks often arrive in lower case, or still in the
// CP437 bytes DOS wrote; the sibling programs ask for them in capitals, so
// any case and either encoding of the same name is the file.
std::optional<fs::path> FindIgnoringCase(const fs::path& folder, const std::string& cp437Name) {
  std::error_code error;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    if (!EqualIgnoringAsciiCase(HostNameAsCp437(candidate), cp437Name)) continue;
    if (!found || candidate < found->filename().string()) found = it->path();
  }
  if (error) throw DosError::FromErrno(error.value(), folder.string());
  return found;
}

char DriveKey(char drive) {
  if (drive == 0) return 0;
  const bool letter = (drive >= 'a' && drive <= 'z') || (drive >= 'A' && drive <= 'Z');
  if (!letter) throw DosError(dos_error::kBadFileName, std::string(1, drive) + ": is no drive letter");
  return UpperCase(std::string(1, drive)).front();
}

// Where a link leads at last, followed one step at a time, so a link to a
// file not yet made is judged by where that file would be.
fs::path FinalTarget(const fs::path& link, std::error_code& error) {
  constexpr int kMostLinksFollowed = 40;
  fs::path at = link;
  for (int followed = 0; followed < kMostLinksFollowed && fs::is_symlink(at, error); ++followed) {
    const fs::path next = fs::read_symlink(at, error);
    if (error) return {};
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return fs::weakly_canonical(at, error);
}

bool IsInside(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path target = FinalTarget(path, error);
  if (error) return false;
  const fs::path root = fs::weakly_canonical(folder, error);
  if (error) return false;
  const auto [rootEnd, targetAt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return rootEnd == root.end() && targetAt != target.end();
}

}  // namespace

bool EntryExists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

bool IsExistingFile(const fs::path& path) {
  std::error_code ignored;
  const fs::file_status status = fs::status(path, ignored);
  return fs::exists(status) && !fs::is_directory(status);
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
  if (fs::is_directory(folder, error)) return folder;
  const int reason = error ? error.value() : (EntryExists(folder) ? ENOTDIR : ENOENT);
  throw DosError(dos_error::kDiskNotReady, "the folder of the drive, " + folder.string(), reason);
}

fs::path DriveMap::Resolve(std::string_view dosName) const {
  const DosFileName parsed = ParseDosFileName(dosName);
  const fs::path folder = Folder(parsed.drive);
  const fs::path capitals = folder / parsed.HostName();
  if (EntryExists(capitals)) return capitals;
  return FindIgnoringCase(folder, parsed.Cp437Name()).value_or(capitals);
}

fs::path DriveMap::ResolveExisting(std::string_view dosName) const {
  const fs::path path = Resolve(dosName);
  if (IsExistingFile(path)) return path;
  std::error_code ignored;
  throw DosError(dos_error::kFileNotFound, std::string(dosName) + " (" + path.string() + ")",
                 fs::is_directory(path, ignored) ? EISDIR : ENOENT);
}

fs::path DriveMap::ResolveForWriting(std::string_view dosName) const {
  const fs::path path = Resolve(dosName);
  std::error_code ignored;
  if (!fs::is_symlink(path, ignored)) return path;
  if (!IsInside(path, Folder(ParseDosFileName(dosName).drive))) {
    throw DosError(dos_error::kPathAccessError,
                   std::string(dosName) + ": a link that leads outside the drive");
  }
  return path;
}

}  // namespace custaddr
