#include "tools/client_import.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "ageing/new_clients.h"
#include "files/encoding.h"
#include "files/file_system.h"
#include "records/address_file.h"
#include "records/existence_test.h"
#include "records/key_file.h"
#include "text/cp437.h"
#include "text/dos_error.h"
#include "text/text.h"
#include "tools/billing_code_view.h"

namespace custaddr {

namespace {

// The client as the writer takes it: its own lines only where it has an
// address of its own, its figures as the balance screen stores them. One
// NewClient serves the whole batch, so its texts keep their room from one
// client to the next.
void FillNewClient(const ImportedClient& client, int addressRecordNo, NewClient& added) {
  added.billingName = client.billingName;
  added.addressRecordNo = addressRecordNo;
  if (client.sharesAddressOf) {
    added.addressLines.reset();
  } else {
    std::array<std::string, 5>& lines =
        added.addressLines ? *added.addressLines : added.addressLines.emplace();
    lines[0] = client.nameLine;
    std::copy(client.addressLines.begin(), client.addressLines.end(), lines.begin() + 1);
  }
  added.reLine = client.reLine;
  added.rateVersion = client.rateVersion;
  added.figures = StoredOpeningFigures(client.startBalance.value_or(0), client.charges.value_or(0),
                                       client.credits.value_or(0));
}

// Finds each client's address record and adds the clients to one batch of
// the writer, telling what it did in the outcome.
class ImportBatch {
 public:
  ImportBatch(ClientFiles& clientFiles, const std::vector<ImportedClient>& clients)
      : clientFiles_(clientFiles), batch_(clientFiles) {
    batch_.Reserve(clients.size());
    const NameIndex& index = clientFiles.nameIndex;
    for (int position = 1; position <= index.indexSize; ++position)
      storedKeyRecords_[index[position].indexName.str()] = index[position].indexRecordNo;
    for (const ImportedClient& client : clients) {
      if (client.sharesAddressOf) addressRecords_.try_emplace(*client.sharesAddressOf, kNoAddressRecord);
    }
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
    FillNewClient(client, *addressRecordNo, added_);
    batch_.Add(added_);
    if (const auto shared = addressRecords_.find(client.billingName); shared != addressRecords_.end())
      shared->second = *addressRecordNo;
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
    const int recordNo = batch_.ReserveAddress();
    if (recordNo == kNoAddressRecord) {
      outcome.stop = ImportReport{client.source, "the address file is full (10000 records)", true};
      return std::nullopt;
    }
    return recordNo;
  }

  std::optional<int> SharedAddress(const ImportedClient& client, ImportOutcome& outcome) {
    const std::string& base = *client.sharesAddressOf;
    if (const auto taken = addressRecords_.find(base);
        taken != addressRecords_.end() && taken->second != kNoAddressRecord)
      return taken->second;
    const auto stored = storedKeyRecords_.find(base);
    if (stored == storedKeyRecords_.end()) {
      // Taken earlier in the file and refused here.
      outcome.refusals.push_back(
          {client.source, "refused: the client whose address it shares is not imported", true});
      return std::nullopt;
    }
    clientFiles_.files.ReadRecord(handle::kKey, stored->second);
    const int recordNo = DecodeInt16(clientFiles_.files.Field(handle::kKey, key_field::kAddressRecordNo));
    if (IsAddressRecordNo(recordNo)) {
      ReportOwnLinesLeftOut(client, recordNo, outcome);
      return recordNo;
    }
    outcome.refusals.push_back(
        {client.source,
         "refused: the address it shares is damaged (address record " + std::to_string(recordNo) + ")",
         true});
    return std::nullopt;
  }

  // A client sharing a stored client's address whose own lines differ from
  // those stored: they are not written, and the operator is told.
  void ReportOwnLinesLeftOut(const ImportedClient& client, int recordNo, ImportOutcome& outcome) {
    const bool givesLines =
        !client.nameLine.empty() || std::any_of(client.addressLines.begin(), client.addressLines.end(),
                                                [](const std::string& line) { return !line.empty(); });
    if (!givesLines) return;
    FileTable& files = clientFiles_.files;
    files.ReadRecord(handle::kAddress, recordNo);
    bool same = TrimTrailingBlanks(files.Field(handle::kAddress, address_field::kName)) == client.nameLine;
    for (int line = 0; line < 4; ++line) {
      same = same && TrimTrailingBlanks(files.Field(handle::kAddress, address_field::kAddress1 + line)) ==
                         client.addressLines[static_cast<std::size_t>(line)];
    }
    if (same) return;
    const std::string base(TrimTrailingBlanks(*client.sharesAddressOf));
    outcome.reports.push_back(
        {client.source, "its own name and address lines are left out: it shares the address of " +
                            Cp437ToUtf8(base) + ", whose stored lines are kept"});
  }

  ClientFiles& clientFiles_;
  NewClientBatch batch_;
  NewClient added_;
  std::map<std::string, int, std::less<>> storedKeyRecords_;
  // The address record of each billing name another client of the file
  // shares: kNoAddressRecord until the client of that name is added here.
  std::unordered_map<std::string, int> addressRecords_;
};

}  // namespace

std::optional<std::string> MissingPrerequisite(ClientFiles& clientFiles) {
  RequireDataDriveReady(clientFiles);
  for (const std::string_view extension : {".TOT", "0.CDE"}) {
    const std::string name = clientFiles.ClientFile(extension);
    const std::optional<DosError> error = ReadingOpenError(clientFiles, handle::kAddress, name);
    if (!error) continue;
    // Only a file that is not there is missing; anything else is told as it is.
    if (error->Number() != dos_error::kFileNotFound || error->SystemError() != ENOENT) throw *error;
    return name;
  }
  return std::nullopt;
}

StoredNameTest StoredNames(const ClientFiles& clientFiles) {
  std::set<std::string, std::less<>> names;
  const NameIndex& index = clientFiles.nameIndex;
  for (int position = 1; position <= index.indexSize; ++position)
    names.insert(index[position].indexName.str());
  return [names = std::move(names)](std::string_view billingName) { return names.contains(billingName); };
}

std::set<std::string, std::less<>> StoredNamesAtRest(const DriveMap& drives, std::string_view dataDrive,
                                                     std::string_view billingCodeName) {
  std::set<std::string, std::less<>> names;
  try {
    // A billing code without client files has nothing at rest, found
    // without an open that fails.
    if (!FileExists(drives, std::string(dataDrive) + ":" + std::string(billingCodeName) + ".KEY"))
      return names;
    const ClientFileReading key = ReadClientFile(drives, dataDrive, billingCodeName, ".KEY");
    const FileRecords records(key.bytes, kKeyRecordLength);
    const long last = std::min<long>(DecodeKeyHeader(records.Record(1)).topRecord, records.Count());
    for (long recordNo = 2; recordNo <= last; ++recordNo)
      names.emplace(DecodeKeyRecord(records.Record(recordNo)).billingName);
  } catch (const DosError&) {
    // Nothing at rest to go by: the opening under the lock tells what is wrong.
  }
  return names;
}

StoredNameTest RecordedNameTest::Test() {
  return [this](std::string_view billingName) {
    const bool stored = names_.contains(billingName);
    answers_.emplace_back(billingName, stored);
    return stored;
  };
}

bool RecordedNameTest::SameAnswers(const StoredNameTest& test) const {
  return std::all_of(answers_.begin(), answers_.end(),
                     [&](const auto& answer) { return test(answer.first) == answer.second; });
}

void AddImportedClients(ClientFiles& clientFiles, const std::vector<ImportedClient>& clients,
                        ImportOutcome& outcome) {
  ImportBatch batch(clientFiles, clients);
  std::size_t next = 0;
  for (; next < clients.size(); ++next) {
    if (!batch.Add(clients[next], outcome)) break;
  }
  outcome.notImported = static_cast<int>(clients.size() - next);
  batch.Finish(outcome);
}

}  // namespace custaddr
