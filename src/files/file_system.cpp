#include "files/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "files/disk.h"
#include "files/dos_name.h"
#include "text/dos_error.h"
#include "text/text.h"

namespace custaddr {

namespace fs = std::filesystem;

namespace {

// Makes a rename itself survive a crash, not only the data of the files.
void SyncFolder(Disk& disk, const fs::path& folder) {
  if (FlushFolderNames(disk, folder) != 0) ThrowErrno(folder.string());
}

void RequireSameDisk(const DriveMap& drives, char fromDrive, char toDrive) {
  if (fromDrive == toDrive) return;
  std::error_code error;
  if (fs::equivalent(drives.Folder(fromDrive), drives.Folder(toDrive), error)) return;
  throw DosError(dos_error::kRenameAcrossDisks);
}

void RenameHostFile(Disk& disk, const fs::path& from, const fs::path& to) {
  if (disk.Rename(from, to) != 0) ThrowErrno(from.string() + " -> " + to.string());
}

}  // namespace

void DeleteFile(FileTable& files, std::string_view dosName) {
  const fs::path path = files.drives().ResolveExisting(dosName);
  if (files.disk().Delete(path) != 0) ThrowErrno(path.string());
}

void RenameFile(FileTable& files, std::string_view oldName, std::string_view newName) {
  const DriveMap& drives = files.drives();
  const DosFileName from = ParseDosFileName(oldName);
  const DosFileName to = ParseDosFileName(newName);
  RequireSameDisk(drives, from.drive, to.drive);
  const fs::path source = drives.ResolveExisting(oldName);
  if (EntryExists(drives.Resolve(newName)))
    throw DosError(dos_error::kFileAlreadyExists, std::string(newName));
  const fs::path folder = drives.Folder(to.drive);
  RenameHostFile(files.disk(), source, folder / to.HostName());
  SyncFolder(files.disk(), folder);
}

void ReplaceFile(FileTable& files, std::string_view sourceName, std::string_view targetName) {
  const DriveMap& drives = files.drives();
  const DosFileName from = ParseDosFileName(sourceName);
  const DosFileName to = ParseDosFileName(targetName);
  RequireSameDisk(drives, from.drive, to.drive);
  const fs::path source = drives.ResolveExisting(sourceName);
  const fs::path target = drives.Resolve(targetName);
  RenameHostFile(files.disk(), source, target);
  SyncFolder(files.disk(), drives.Folder(to.drive));
}

void FlushFolderOf(FileTable& files, std::string_view dosName) {
  SyncFolder(files.disk(), files.drives().Folder(ParseDosFileName(dosName).drive));
}

bool FileExists(const DriveMap& drives, std::string_view dosName) {
  return IsExistingFile(drives.Resolve(dosName));
}

}  // namespace custaddr
