#include "ageing/new_client_files.h"

#include "ageing/ageing_file.h"
#include "ageing/ageing_rebuild.h"
#include "files/file_system.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/summary_file.h"
#include "text/dos_error.h"

namespace custaddr {

namespace {

// In the order they are renamed in: the key file, whose name the lock and
// the openings go by, last.
constexpr std::string_view kRenameOrder[] = {".ADD", ".AGE", ".SUM", ".KEY"};

std::string WorkKey(const ClientFiles& clientFiles) { return NewFileWorkName(clientFiles, ".KEY"); }

// The renames have begun: the address file is in, the key file is not.
bool RenamesBegun(const ClientFiles& clientFiles) {
  return !ClientFileThere(clientFiles, clientFiles.ClientFile(".KEY")) &&
         ClientFileThere(clientFiles, WorkKey(clientFiles)) &&
         ClientFileThere(clientFiles, clientFiles.ClientFile(".ADD")) &&
         !ClientFileThere(clientFiles, NewFileWorkName(clientFiles, ".ADD"));
}

// Each file still under its work name goes in, in order; each rename lasts
// before the next.
void RenameIn(ClientFiles& clientFiles) {
  for (const std::string_view extension : kRenameOrder) {
    const std::string work = NewFileWorkName(clientFiles, extension);
    if (!ClientFileThere(clientFiles, work)) continue;
    RenameFile(clientFiles.files, work, clientFiles.ClientFile(extension));
  }
}

void OpenWorkKeyFile(ClientFiles& clientFiles, RecordAccess access) {
  FileTable& files = clientFiles.files;
  files.Close(handle::kKey);
  files.OpenRecordFile(handle::kKey, WorkKey(clientFiles), kKeyRecordLength, access);
  DefineKeyFields(clientFiles, handle::kKey);
}

void OpenNewFile(ClientFiles& clientFiles, int fileHandle, std::string_view extension,
                 std::size_t recordLength) {
  clientFiles.files.Close(fileHandle);
  clientFiles.files.OpenNewRecordFile(fileHandle, NewFileWorkName(clientFiles, extension), recordLength);
}

}  // namespace

std::string NewFileWorkName(const ClientFiles& clientFiles, std::string_view extension) {
  return clientFiles.ClientFile(".$" + std::string(extension.substr(1, 2)));
}

bool ClientFileThere(const ClientFiles& clientFiles, const std::string& name) {
  return FileExists(clientFiles.files.drives(), name);
}

void FinishNewClientFiles(ClientFiles& clientFiles) {
  if (!RenamesBegun(clientFiles)) return;
  try {
    // Opened without creating it: another run may just have renamed it in.
    OpenWorkKeyFile(clientFiles, RecordAccess::kReadOnly);
  } catch (const DosError& error) {
    if (error.Number() != dos_error::kFileNotFound) throw;
    return;
  }
  clientFiles.files.Lock(handle::kKey);
  if (RenamesBegun(clientFiles)) RenameIn(clientFiles);
  clientFiles.files.Close(handle::kKey);
}

void LockNewKeyFile(ClientFiles& clientFiles) {
  FileTable& files = clientFiles.files;
  OpenWorkKeyFile(clientFiles, RecordAccess::kReadWrite);
  files.Lock(handle::kKey);
  if (files.ByteCount(handle::kKey) == 0) return;
  // What a run cut off before its renames left: its lock is ours now, and
  // whoever opens the name made anew first holds that one.
  files.Close(handle::kKey);
  files.OpenNewRecordFile(handle::kKey, WorkKey(clientFiles), kKeyRecordLength);
  DefineKeyFields(clientFiles, handle::kKey);
  files.Lock(handle::kKey);
}

void DropNewKeyFile(ClientFiles& clientFiles) {
  clientFiles.files.Close(handle::kKey);
  if (ClientFileThere(clientFiles, WorkKey(clientFiles))) DeleteFile(clientFiles.files, WorkKey(clientFiles));
}

void MakeNewClientFiles(ClientFiles& clientFiles, LongOperationNotices& notices) {
  FileTable& files = clientFiles.files;
  CreateKeyHeader(clientFiles);
  OpenNewFile(clientFiles, handle::kAddress, ".ADD", kAddressRecordLength);
  files.DefineFields(handle::kAddress, FieldWidths(kAddressLayout));
  CreateAddressHeader(clientFiles);
  OpenNewFile(clientFiles, handle::kAgeing, ".AGE", kAgeingRecordLength);
  DefineAgeingFields(clientFiles, handle::kAgeing);
  SetUpAgeingFile(clientFiles, notices);
  ResetAgeingHeader(clientFiles);
  OpenNewFile(clientFiles, handle::kSummary, ".SUM", kSummaryRecordLength);
  files.DefineFields(handle::kSummary, FieldWidths(kSummaryLayout));
  InitialiseNewHeaders(clientFiles);
  for (const int fileHandle : {handle::kAddress, handle::kAgeing, handle::kSummary, handle::kKey}) {
    files.Sync(fileHandle);
    files.Close(fileHandle);
  }
  RenameIn(clientFiles);
}

}  // namespace custaddr
