#include "records/existence_test.h"

#include <filesystem>
#include <system_error>

#include "text/dos_error.h"

namespace custaddr {

std::optional<DosError> ReadingOpenError(ClientFiles& clientFiles, int fileHandle, const std::string& name,
                                         bool keepOpen) {
  FileTable& files = clientFiles.files;
  try {
    files.Close(fileHandle);
    files.OpenInput(fileHandle, name);
    if (!keepOpen) files.Close(fileHandle);
    return std::nullopt;
  } catch (const DosError& error) {
    return error;
  }
}

int ExistenceTestError(ClientFiles& clientFiles, int fileHandle, const std::string& name) {
  const std::optional<DosError> error = ReadingOpenError(clientFiles, fileHandle, name);
  if (!error) return 0;
  clientFiles.files.Close(fileHandle);
  if (error->Number() == dos_error::kPathAccessError) throw *error;
  return error->Number();
}

void RequireRecordFileKind(const ClientFiles& clientFiles, const std::string& name) {
  const std::filesystem::path path = clientFiles.files.drives().ResolveForWriting(name);
  std::error_code ignored;
  const std::filesystem::file_status status = std::filesystem::status(path, ignored);
  // A free name, or a link inside the drive that leads nowhere yet, is made as a file.
  if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return;
  throw DosError(dos_error::kPathAccessError, path.string() + ": not a regular file");
}

void RequireDataDriveReady(const ClientFiles& clientFiles) {
  const std::string& drive = clientFiles.dataDrive;
  const bool letter =
      drive.size() == 1 && ((drive[0] >= 'A' && drive[0] <= 'Z') || (drive[0] >= 'a' && drive[0] <= 'z'));
  if (letter) clientFiles.files.drives().Folder(drive[0]);
}

}  // namespace custaddr
