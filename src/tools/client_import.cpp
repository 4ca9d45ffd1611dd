#include "tools/client_import.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string_view>

#include "ageing/ageing_file.h"
#include "ageing/ageing_rebuild.h"
#include "ageing/new_clients.h"
#include "files/encoding.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/summary_file.h"
#include "text/dos_error.h"

namespace custaddr {

namespace {

// Opening a file for reading is the existence test, as in the module: any
// error counts as a missing file.
bool Opens(ClientFiles& clientFiles, int fileHandle, const std::string& name) {
  try {
    clientFiles.files.Close(fileHandle);
    clientFiles.files.OpenInput(fileHandle, name);
    clientFiles.files.Close(fileHandle);
    return true;
  } catch (const DosError&) {
    return false;
  }
}

// A data drive whose folder is missing fails every open, which the
// existence tests would take for missing files to be made: 71 first.
void RequireDataDriveReady(const ClientFiles& clientFiles) {
  const std::string& drive = clientFiles.dataDrive;
  const bool letter =
      drive.size() == 1 && ((drive[0] >= 'A' && drive[0] <= 'Z') || (drive[0] >= 'a' && drive[0] <= 'z'));
  if (letter) clientFiles.files.drives().Folder(drive[0]);
}

// "O" at the missing key file: the headers of every other file start again too.
void MakeNewKeyFile(ClientFiles& clientFiles, LongOperationNotices& notices) {
  CreateKeyHeader(clientFiles);
  OpenAgeingFile(clientFiles, notices);
  ResetAgeingHeader(clientFiles);
  OpenSummaryFile(clientFiles);
  InitialiseNewHeaders(clientFiles);
}

// The client as the writer takes it: its own lines only where it has an
// address of its own, its figures as the balance screen stores them.
NewClient NewClientOf(const ImportedClient& client, int addressRecordNo) {
  NewClient added;
  added.billingName = client.billingName;
  added.addressRecordNo = addressRecordNo;
  if (!client.sharesAddressOf) {
    added.addressLines = {client.nameLine, client.addressLines[0], client.addressLines[1],
                          client.addressLines[2], client.addressLines[3]};
  }
  added.reLine = client.reLine;
  added.rateVersion = client.rateVersion;
  added.figures = StoredOpeningFigures(client.startBalance.value_or(0), client.charges.value_or(0),
                                       client.credits.value_or(0));
  return added;
}

// Finds each client's address record and adds the clients to one batch of
// the writer, telling what it did in the outcome.
class ImportBatch {
 public:
  explicit ImportBatch(ClientFiles& clientFiles) : clientFiles_(clientFiles), batch_(clientFiles) {
    const NameIndex& index = clientFiles.nameIndex;
    for (int position = 1; position <= index.indexSize; ++position)
      storedKeyRecords_[index[position].indexName.str()] = index[position].indexRecordNo;
  }

  // Adds the client, or refuses it with nothing written; false, with nothing
  // written, when a file has no room for it.
  bool Add(const ImportedClient& client, ImportOutcome& outcome) {
    if (batch_.KeyFileFull()) {
      outcome.stop = ImportReport{client.source, "the key file is full (999 billing names)", true};
      return false;
    }
    const std::optional<int> addressRecordNo = AddressFor(client, outcome);
    if (!addressRecordNo) return !outcome.stop;
    batch_.Add(NewClientOf(client, *addressRecordNo));
    addressRecords_[client.billingName] = *addressRecordNo;
    ++outcome.imported;
    return true;
  }

  void Finish(ImportOutcome& outcome) {
    try {
      batch_.Finish();
    } catch (const DosError&) {
      outcome.counted = batch_.Counted();
      throw;
    }
    outcome.counted = batch_.Counted();
  }

 private:
  // The address record the client is to have: the shared one, or one
  // reserved for it. None when it is refused (a shared address that is
  // damaged) or the address file is full (outcome.stop set).
  std::optional<int> AddressFor(const ImportedClient& client, ImportOutcome& outcome) {
    if (client.sharesAddressOf) return SharedAddress(client, outcome);
    const int recordNo = ReserveAddressRecord(clientFiles_);
    if (recordNo == kNoAddressRecord) {
      outcome.stop = ImportReport{client.source, "the address file is full (10000 records)", true};
      return std::nullopt;
    }
    return recordNo;
  }

  std::optional<int> SharedAddress(const ImportedClient& client, ImportOutcome& outcome) {
    const std::string& base = *client.sharesAddressOf;
    if (const auto taken = addressRecords_.find(base); taken != addressRecords_.end()) return taken->second;
    const auto stored = storedKeyRecords_.find(base);
    if (stored == storedKeyRecords_.end()) {
      // Taken earlier in the file and refused here.
      outcome.refusals.push_back(
          {client.source, "refused: the client whose address it shares is not imported", true});
      return std::nullopt;
    }
    clientFiles_.files.ReadRecord(handle::kKey, stored->second);
    const int recordNo = DecodeInt16(clientFiles_.files.Field(handle::kKey, key_field::kAddressRecordNo));
    if (IsAddressRecordNo(recordNo)) return recordNo;
    outcome.refusals.push_back(
        {client.source,
         "refused: the address it shares is damaged (address record " + std::to_string(recordNo) + ")",
         true});
    return std::nullopt;
  }

  ClientFiles& clientFiles_;
  NewClientBatch batch_;
  std::map<std::string, int, std::less<>> storedKeyRecords_;
  std::map<std::string, int, std::less<>> addressRecords_;  // of the clients added here
};

}  // namespace

std::optional<std::string> MissingPrerequisite(ClientFiles& clientFiles) {
  RequireDataDriveReady(clientFiles);
  for (const std::string_view extension : {".TOT", "0.CDE"}) {
    const std::string name = clientFiles.ClientFile(extension);
    try {
      clientFiles.files.Close(handle::kAddress);
      clientFiles.files.OpenInput(handle::kAddress, name);
      clientFiles.files.Close(handle::kAddress);
    } catch (const DosError& error) {
      // Only a file that is not there is missing; anything else is told as it is.
      if (error.Number() != dos_error::kFileNotFound || error.SystemError() != ENOENT) throw;
      return name;
    }
  }
  return std::nullopt;
}

bool OpenForImport(ClientFiles& clientFiles, LongOperationNotices& notices) {
  RequireDataDriveReady(clientFiles);
  const bool addressFileThere = Opens(clientFiles, handle::kAddress, clientFiles.ClientFile(".ADD"));
  OpenKeyFile(clientFiles);
  clientFiles.files.Lock(handle::kKey);

  OpenAddressFile(clientFiles);
  if (!addressFileThere) {
    if (ReadAddressTopRecord(clientFiles) >= 1) {
      throw DosError(dos_error::kFileAlreadyExists,
                     clientFiles.ClientFile(".ADD") + " is there with a header that holds clients");
    }
    CreateAddressHeader(clientFiles);
  }
  ReadAddressTopRecord(clientFiles);

  ReadKeyHeader(clientFiles);
  if (clientFiles.key.topRecord < 1) {
    MakeNewKeyFile(clientFiles, notices);
    return true;
  }
  CheckKeyTopRecord(clientFiles);
  AlignAddressHeader(clientFiles, clientFiles.key.topRecord);
  OpenAgeingFile(clientFiles, notices);
  clientFiles.nameIndex.indexSize = 0;
  if (clientFiles.key.topRecord > 1) LoadNameIndex(clientFiles);
  OpenSummaryFile(clientFiles);
  return false;
}

StoredNameTest StoredNames(const ClientFiles& clientFiles) {
  std::set<std::string, std::less<>> names;
  const NameIndex& index = clientFiles.nameIndex;
  for (int position = 1; position <= index.indexSize; ++position)
    names.insert(index[position].indexName.str());
  return [names = std::move(names)](std::string_view billingName) { return names.contains(billingName); };
}

void AddImportedClients(ClientFiles& clientFiles, const std::vector<ImportedClient>& clients,
                        ImportOutcome& outcome) {
  ImportBatch batch(clientFiles);
  std::size_t next = 0;
  for (; next < clients.size(); ++next) {
    if (!batch.Add(clients[next], outcome)) break;
  }
  outcome.notImported = static_cast<int>(clients.size() - next);
  batch.Finish(outcome);
}

}  // namespace custaddr
