#include "files/drive_map.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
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
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One pass over the folder's entries through readdir, without a path made for
// each: a folder holds every client file of the billing codes, and each name
// opened walks it.
std::optional<fs::path> FindIgnoringCase(const fs::path& folder, const std::string& cp437Name) {
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
  if (!directory) throw DosError::FromErrno(errno, folder.string());
  std::optional<std::string> found;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (entry == nullptr) break;
    const std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    // An ASCII name is its own CP437 form.
    const bool same = IsAscii(candidate) ? EqualIgnoringAsciiCase(candidate, cp437Name)
                                         : EqualIgnoringAsciiCase(HostNameAsCp437(candidate), cp437Name);
    if (!same) continue;
    if (!found || candidate < *found) found = std::string(candidate);
  }
  if (errno != 0) throw DosError::FromErrno(errno, folder.string());
  if (!found) return std::nullopt;
  return folder / *found;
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
