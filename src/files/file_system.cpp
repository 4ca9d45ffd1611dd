#include "files/file_system.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <tuple>
#include <vector>

#include "console/dos_error.h"
#include "files/dos_name.h"

namespace custaddr {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtensionWidth = 3;
constexpr int kListingColumnWidth = 18;

[[noreturn]] void ThrowErrno(const std::string& detail) {
  throw DosError(DosErrorFromErrno(errno), detail);
}

bool EntryExists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// A pattern part in the blank-padded form DOS matched against: a "*" turns
// every later position into "?", so anything written after it is ignored, and
// a "?" also matches the blanks after a shorter name.
std::string ExpandWildcards(std::string_view part, std::size_t width) {
  std::string expanded;
  for (const char c : AsciiUpper(part)) {
    if (expanded.size() == width) break;
    if (c == '*') {
      expanded.resize(width, '?');
      break;
    }
    expanded += c;
  }
  expanded.resize(width, ' ');
  return expanded;
}

struct ListingPattern {
  char drive = 0;
  std::string name;
  std::string extension;
};

ListingPattern ParseListingPattern(std::string_view pattern) {
  const DosNameParts parts = SplitDosName(pattern, true);
  // A drive alone lists all of it, as an empty FILES pattern did.
  const bool whole = parts.name.empty() && parts.extension.empty() && pattern.find('.') == std::string_view::npos;
  ListingPattern parsed;
  parsed.drive = parts.drive;
  parsed.name = ExpandWildcards(whole ? "*" : parts.name, kNameWidth);
  parsed.extension = ExpandWildcards(whole ? "*" : parts.extension, kExtensionWidth);
  return parsed;
}

bool MatchesPart(const std::string& pattern, std::string text) {
  text.resize(pattern.size(), ' ');
  return std::equal(pattern.begin(), pattern.end(), text.begin(),
                    [](char p, char t) { return p == '?' || p == t; });
}

struct ListedName {
  DosFileName name;
  bool directory = false;
};

std::vector<ListedName> MatchingNames(const fs::path& folder, const ListingPattern& pattern) {
  std::vector<ListedName> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const auto dosName = HostNameAsDosName(it->path().filename().string());
    if (!dosName) continue;
    if (!MatchesPart(pattern.name, dosName->name) || !MatchesPart(pattern.extension, dosName->extension)) continue;
    std::error_code ignored;
    names.push_back(ListedName{*dosName, it->is_directory(ignored)});
  }
  if (error) throw DosError(DosErrorFromErrno(error.value()), folder.string());
  std::sort(names.begin(), names.end(), [](const ListedName& a, const ListedName& b) {
    return std::tie(a.name.name, a.name.extension) < std::tie(b.name.name, b.name.extension);
  });
  return names;
}

std::string ListingColumn(const ListedName& listed) {
  std::string column = listed.name.name;
  column.resize(kNameWidth, ' ');
  column += '.';
  column += listed.name.extension;
  column.resize(kNameWidth + 1 + kExtensionWidth, ' ');
  column += listed.directory ? "<DIR> " : "      ";
  return column;
}

double FreeBytes(const fs::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) ThrowErrno(folder.string());
  return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
}

// Makes a rename itself survive a crash, not only the data of the files.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(folder.string());
  const int result = ::fsync(fd);
  const int syncError = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; their renames are as durable as they get.
  if (result != 0 && syncError != EINVAL) throw DosError(DosErrorFromErrno(syncError), folder.string());
}

void RequireSameDisk(const DriveMap& drives, char fromDrive, char toDrive) {
  if (fromDrive == toDrive) return;
  std::error_code error;
  if (fs::equivalent(drives.Folder(fromDrive), drives.Folder(toDrive), error)) return;
  throw DosError(dos_error::kRenameAcrossDisks);
}

void RenameHostFile(const fs::path& from, const fs::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) ThrowErrno(from.string() + " -> " + to.string());
}

}  // namespace

void ListFiles(Screen& screen, const DriveMap& drives, std::string_view pattern) {
  const ListingPattern parsed = ParseListingPattern(pattern);
  const fs::path folder = drives.Folder(parsed.drive);
  const std::vector<ListedName> names = MatchingNames(folder, parsed);
  if (names.empty()) throw DosError(dos_error::kFileNotFound, std::string(pattern));
  const double freeBytes = FreeBytes(folder);

  screen.PrintNewLine();
  for (const ListedName& listed : names) {
    if (screen.CursorColumn() + kListingColumnWidth - 1 > Screen::kColumns) screen.PrintNewLine();
    screen.PrintText(ListingColumn(listed));
  }
  screen.PrintNewLine();
  screen.PrintNumber(freeBytes);
  screen.PrintText("Bytes free");
  screen.PrintNewLine();
}

void DeleteFile(const DriveMap& drives, std::string_view dosName) {
  const fs::path path = drives.ResolveExisting(dosName);
  if (::unlink(path.c_str()) != 0) ThrowErrno(path.string());
}

void RenameFile(const DriveMap& drives, std::string_view oldName, std::string_view newName) {
  const DosFileName from = ParseDosFileName(oldName);
  const DosFileName to = ParseDosFileName(newName);
  RequireSameDisk(drives, from.drive, to.drive);
  const fs::path source = drives.ResolveExisting(oldName);
  if (EntryExists(drives.Resolve(newName))) throw DosError(dos_error::kFileAlreadyExists, std::string(newName));
  const fs::path folder = drives.Folder(to.drive);
  RenameHostFile(source, folder / to.HostName());
  SyncFolder(folder);
}

void ReplaceFile(const DriveMap& drives, std::string_view sourceName, std::string_view targetName) {
  const DosFileName from = ParseDosFileName(sourceName);
  const DosFileName to = ParseDosFileName(targetName);
  RequireSameDisk(drives, from.drive, to.drive);
  const fs::path source = drives.ResolveExisting(sourceName);
  const fs::path target = drives.Resolve(targetName);
  RenameHostFile(source, target);
  SyncFolder(drives.Folder(to.drive));
}

bool FileExists(const DriveMap& drives, std::string_view dosName) {
  const fs::path path = drives.Resolve(dosName);
  std::error_code ignored;
  return fs::exists(path, ignored) && !fs::is_directory(path, ignored);
}

}  // namespace custaddr
