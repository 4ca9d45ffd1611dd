#include "ageing/new_client_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ageing/ageing_file.h"
#include "ageing/ageing_rebuild.h"
#include "ageing/interrupted_writes.h"
#include "files/file_system.h"
#include "records/address_file.h"
#include "records/existence_test.h"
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

// An existence test can fail on a file that is there (a read error, a drive
// that answered late). "O" then finds the file with a header that holds
// clients, and writing new headers would make every one of them
// unreachable: the error of the test goes to the error trap instead.
void RefuseToReplace(int existenceError, const std::string& name) {
  const int number = existenceError != 0 ? existenceError : dos_error::kFileAlreadyExists;
  throw DosError(number, name + " is there with a header that holds clients");
}

constexpr std::string_view kClientFileExtensions[] = {".ADD", ".KEY", ".AGE", ".SUM"};

// Which of the four client files are there, the kind of every one known
// first: 75, with nothing made, for a folder, a pipe or a device under any
// of their names or the work names of new files.
struct Presence {
  std::vector<std::string> there;
  std::vector<std::string> missing;
};

// ExistenceTestError's answer on handle 1. A name that leads to no file is
// missing without the open that would fail on it: an error thrown and
// caught costs more than all the rest of the test.
int ExistenceError(ClientFiles& clientFiles, const std::string& name) {
  try {
    if (!ClientFileThere(clientFiles, name)) {
      clientFiles.files.Close(handle::kAddress);
      return dos_error::kFileNotFound;
    }
  } catch (const DosError&) {
    // The open meets the same fault and tells it.
  }
  return ExistenceTestError(clientFiles, handle::kAddress, name);
}

Presence FindClientFiles(ClientFiles& clientFiles) {
  RequireClientFileKinds(clientFiles);
  Presence presence;
  for (const std::string_view extension : kClientFileExtensions) {
    const std::string name = clientFiles.ClientFile(extension);
    // Files are made on the strength of this test: a file that fails to
    // open for another reason than being missing stops the import.
    const int error = ExistenceError(clientFiles, name);
    if (error != 0 && error != dos_error::kFileNotFound) throw DosError(error, name + " cannot be opened");
    (error == 0 ? presence.there : presence.missing).push_back(name);
  }
  return presence;
}

bool Missing(const Presence& presence, const ClientFiles& clientFiles, std::string_view extension) {
  const std::string name = clientFiles.ClientFile(extension);
  return std::find(presence.missing.begin(), presence.missing.end(), name) != presence.missing.end();
}

// Files are made only for a billing code that has none: a missing address
// or key file beside the others is the module's to make, with the operator
// deciding at its question (a lost key file may yet be put back).
void RequireAddressAndKeyFiles(const Presence& presence, const ClientFiles& clientFiles) {
  for (const std::string_view extension : {".ADD", ".KEY"}) {
    if (!Missing(presence, clientFiles, extension)) continue;
    throw DosError(dos_error::kFileNotFound,
                   clientFiles.ClientFile(extension) +
                       " is missing; the module makes it with O at its missing-file question");
  }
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

void StartNewAddressFile(ClientFiles& clientFiles, int existenceError) {
  if (ReadAddressTopRecord(clientFiles) >= 1) RefuseToReplace(existenceError, clientFiles.ClientFile(".ADD"));
  CreateAddressHeader(clientFiles);
}

void StartNewKeyFile(ClientFiles& clientFiles, LongOperationNotices& notices, NewFileNames names,
                     int existenceError) {
  FileTable& files = clientFiles.files;
  ReadKeyHeader(clientFiles);
  if (clientFiles.key.topRecord >= 1) RefuseToReplace(existenceError, clientFiles.ClientFile(".KEY"));
  CreateKeyHeader(clientFiles);
  if (names == NewFileNames::kOwn) {
    OpenAgeingFile(clientFiles, notices);
  } else {
    OpenNewFile(clientFiles, handle::kAgeing, ".AGE", kAgeingRecordLength);
    DefineAgeingFields(clientFiles, handle::kAgeing);
    SetUpAgeingFile(clientFiles, notices);
  }
  ResetAgeingHeader(clientFiles);
  if (names == NewFileNames::kOwn) {
    OpenSummaryFile(clientFiles);
  } else {
    OpenNewFile(clientFiles, handle::kSummary, ".SUM", kSummaryRecordLength);
    files.DefineFields(handle::kSummary, FieldWidths(kSummaryLayout));
  }
  InitialiseNewHeaders(clientFiles);
}

void MakeNewClientFiles(ClientFiles& clientFiles, LongOperationNotices& notices) {
  FileTable& files = clientFiles.files;
  OpenNewFile(clientFiles, handle::kAddress, ".ADD", kAddressRecordLength);
  files.DefineFields(handle::kAddress, FieldWidths(kAddressLayout));
  StartNewAddressFile(clientFiles);
  StartNewKeyFile(clientFiles, notices, NewFileNames::kWork);
  for (const int fileHandle : {handle::kAddress, handle::kAgeing, handle::kSummary, handle::kKey}) {
    files.Sync(fileHandle);
    files.Close(fileHandle);
  }
  RenameIn(clientFiles);
}

void RequireClientFileKinds(ClientFiles& clientFiles) {
  for (const std::string_view extension : kClientFileExtensions) {
    RequireRecordFileKind(clientFiles, clientFiles.ClientFile(extension));
    RequireRecordFileKind(clientFiles, NewFileWorkName(clientFiles, extension));
  }
}

bool OpenClientFilesForAdding(ClientFiles& clientFiles, LongOperationNotices& notices) {
  RequireDataDriveReady(clientFiles);
  FinishNewClientFiles(clientFiles);
  Presence presence = FindClientFiles(clientFiles);
  bool newFiles = false;
  if (presence.there.empty()) {
    bool locked = true;
    try {
      LockNewKeyFile(clientFiles);
    } catch (const DosError& error) {
      // Another run has made the files meanwhile and renamed its key file in.
      if (error.Number() != dos_error::kFileNotFound) throw;
      clientFiles.files.Close(handle::kKey);
      locked = false;
    }
    presence = FindClientFiles(clientFiles);
    newFiles = locked && presence.there.empty();
    if (newFiles) {
      MakeNewClientFiles(clientFiles, notices);
    } else if (locked) {
      DropNewKeyFile(clientFiles);
    }
  }
  if (!newFiles) {
    RequireAddressAndKeyFiles(presence, clientFiles);
    OpenAndLockKeyFile(clientFiles);
    // Under the lock, what another run may have changed meanwhile.
    RequireAddressAndKeyFiles(FindClientFiles(clientFiles), clientFiles);
  }
  OpenAndLockKeyFile(clientFiles);
  OpenAddressFile(clientFiles);
  ReadAddressTopRecord(clientFiles);
  ReadKeyHeader(clientFiles);
  if (clientFiles.key.topRecord < 1) {
    throw DosError(dos_error::kFileNotFound,
                   clientFiles.ClientFile(".KEY") +
                       " holds no header; the module makes it anew with O at its missing-file question");
  }
  CheckKeyTopRecord(clientFiles);
  AlignAddressHeader(clientFiles, clientFiles.key.topRecord);
  OpenAgeingFile(clientFiles, notices);
  FinishInterruptedWrites(clientFiles);
  clientFiles.nameIndex.indexSize = 0;
  if (clientFiles.key.topRecord > 1) LoadNameIndex(clientFiles);
  OpenSummaryFile(clientFiles);
  return newFiles;
}

}  // namespace custaddr
