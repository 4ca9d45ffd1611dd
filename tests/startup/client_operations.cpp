#include "client_operations.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>

#include "files/encoding.h"
#include "records/name_index.h"
#include "startup/tool_commands.h"
#include "support/client_fixture.h"
#include "text/text.h"

namespace custaddr::test {

namespace {

constexpr std::size_t kKeyLength = 57;
constexpr std::size_t kAddressLength = 128;
constexpr std::size_t kAgeingLength = 96;
constexpr std::size_t kSummaryLength = 114;
constexpr std::size_t kAddressNoOffset = 12;
constexpr std::size_t kSummaryNo1Offset = 14;
constexpr std::size_t kAgeingNoOffset = 54;
constexpr std::size_t kVoidMarkOffset = 112;
constexpr int kReleasedSummary = 32000;
// The letter the compaction leaves in the ageing header's inUseCount field
// while the key records still have to get the numbers of their copies.
constexpr std::size_t kCompactionMarkOffset = 15;
constexpr char kCompactionMark = 'K';
// Key records of ACME's clients, ADAMS being 2.
constexpr int kDavisKeyRecord = 5;
constexpr int kJonesKeyRecord = 10;
constexpr int kKingKeyRecord = 11;

std::string RecordIn(const FolderFiles& files, const std::string& name, std::size_t length, long recordNo) {
  const auto it = files.find(name);
  std::string record;
  if (it != files.end() && recordNo >= 1) {
    const std::size_t at = length * static_cast<std::size_t>(recordNo - 1);
    if (at < it->second.size()) record = it->second.substr(at, length);
  }
  record.resize(length, '\0');
  return record;
}

// The summary records a key record leads to, in period order.
std::string SummaryRecordsOf(const FolderFiles& files, const std::string& base, const std::string& key) {
  std::string records;
  for (int period = 1; period <= 4; ++period) {
    const int recordNo =
        DecodeInt16(key.substr(kSummaryNo1Offset + 2 * static_cast<std::size_t>(period - 1), 2));
    if (recordNo >= 2) records += RecordIn(files, base + ".SUM", kSummaryLength, recordNo);
  }
  return records;
}

void Patch(Harness& harness, const std::string& file, std::size_t at, std::string_view bytes) {
  std::string all = harness.folder.Read(file);
  if (all.size() < at + bytes.size()) all.resize(at + bytes.size(), '\0');
  all.replace(at, bytes.size(), bytes);
  harness.folder.Write(file, all);
}

// A figure of its own in the first field of a client's ageing record, so a
// client shown with another's record shows.
void SetFigure(Harness& harness, int ageingRecordNo, double figure) {
  Patch(harness, "ACME.AGE", kAgeingLength * static_cast<std::size_t>(ageingRecordNo - 1),
        EncodeDouble(figure));
}

// Eleven clients, ADAMS to SMITH (key records 2, 3, ... in that order unless `names`
// says otherwise), each with its own address and its own figure.
void WriteAcme(Harness& harness,
               std::initializer_list<std::string_view> names = {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS",
                                                                "FOX", "GRANT", "HILL", "JONES", "KING",
                                                                "SMITH"},
               std::string_view sortFlag = "S ") {
  WriteBillingCode(harness, "ACME", names, sortFlag);
  for (int recordNo = 3; recordNo < 3 + static_cast<int>(names.size()); ++recordNo)
    SetFigure(harness, recordNo, 111.25 * recordNo);
  // Each client's bill of the current period (1) in a summary record of its
  // own, the key record's number, so a removal has one to release.
  std::string summary = ZeroRecord(kSummaryLength);
  for (int recordNo = 2; recordNo < 2 + static_cast<int>(names.size()); ++recordNo) {
    Patch(harness, "ACME.KEY", kKeyLength * static_cast<std::size_t>(recordNo - 1) + kSummaryNo1Offset,
          Int16(recordNo));
    summary += Padded("BILL " + std::to_string(recordNo), kSummaryLength);
  }
  harness.folder.Write("ACME.SUM", summary);
}

// ACME with SMITH's address shared by `sharing` more names, SMITH.2 on: the
// address records they were first given are removed ones now.
void WriteAcmeSharingSmithsAddress(Harness& harness, int sharing) {
  if (sharing == 1) {
    WriteAcme(harness, {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS", "FOX", "GRANT", "HILL", "JONES", "KING",
                        "SMITH", "SMITH.2"});
  } else {
    WriteAcme(harness, {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS", "FOX", "GRANT", "HILL", "JONES", "KING",
                        "SMITH", "SMITH.2", "SMITH.3"});
  }
  constexpr int kSmithAddress = 12;
  const int topRecord = kSmithAddress + sharing;
  Patch(harness, "ACME.ADD", 0, AddressHeaderBytes(" " + std::to_string(topRecord), " 11"));
  for (int recordNo = kSmithAddress + 1; recordNo <= topRecord; ++recordNo) {
    Patch(harness, "ACME.KEY", kKeyLength * static_cast<std::size_t>(recordNo - 1) + kAddressNoOffset,
          Int16(kSmithAddress));
    Patch(harness, "ACME.ADD", kAddressLength * static_cast<std::size_t>(recordNo - 1),
          AddressRecordBytes("||||||||.|||"));
  }
}

// An ageing file due for compaction (120 - 11 is above 100): the clients'
// records lie at 30, 37, ... 100 and move to 3, 4, ... 13.
void WriteAcmeDueForCompaction(Harness& harness) {
  WriteAcme(harness);
  std::string ageing = AgeingHeaderBytes(" 120", " 11", " 1") + ZeroRecord(kAgeingLength);
  for (int recordNo = 3; recordNo <= 121; ++recordNo) ageing += ZeroRecord(kAgeingLength);
  harness.folder.Write("ACME.AGE", ageing);
  for (int i = 0; i < 11; ++i) {
    const int oldRecordNo = 30 + 7 * i;
    Patch(harness, "ACME.KEY", kKeyLength * static_cast<std::size_t>(i + 1) + kAgeingNoOffset,
          Int16(oldRecordNo));
    SetFigure(harness, oldRecordNo, 50.5 * (i + 1));
  }
}

// ACME with one client whose key record leads to no ageing record: the
// first time it is read it is handed one.
void WriteAcmeWithoutAgeingRecordFor(Harness& harness, int keyRecordNo) {
  WriteAcme(harness);
  Patch(harness, "ACME.KEY", kKeyLength * static_cast<std::size_t>(keyRecordNo - 1) + kAgeingNoOffset,
        Int16(0));
}

// ACME as cut writes of an older run left it: an erase that marked JONES's
// address removed (and counted it out) but not JONES, and an adding that
// handed out address record 13 and ageing record 14 to a client it never
// counted. The opening removes JONES and releases both records.
void WriteAcmeLeftByCutWrites(Harness& harness) {
  WriteAcme(harness);
  std::string address = harness.folder.Read("ACME.ADD");
  address.replace(0, kAddressLength, AddressHeaderBytes(" 13", " 11"));
  address.replace(kAddressLength * 9, kAddressLength, AddressRecordBytes("||||||||.|||"));
  harness.folder.Write("ACME.ADD", address + AddressRecordBytes("NEVER COUNTED LTD"));
  Patch(harness, "ACME.AGE", 0, AgeingHeaderBytes(" 14", " 12", " 1").substr(0, 24));
  harness.folder.Write("ACME.AGE", harness.folder.Read("ACME.AGE") + std::string(kAgeingLength * 2, '\0'));
}

// ACME as a delete and a billing-name change of an older run, cut off before
// their unsorted marks lasted, left it: JONES's record marked removed and
// KING's renamed AARON, under the sorted mark, JONES still counted. The
// opening marks the key file unsorted and counts its names; leaving writes it
// anew without JONES.
void WriteAcmeLeftMarkedSorted(Harness& harness) {
  WriteAcme(harness);
  const std::size_t jones = kKeyLength * static_cast<std::size_t>(kJonesKeyRecord - 1);
  Patch(harness, "ACME.KEY", jones, std::string(kRemovalMarker) + Int16(0));
  Patch(harness, "ACME.KEY", jones + kAgeingNoOffset, Int16(0));
  Patch(harness, "ACME.KEY", kKeyLength * static_cast<std::size_t>(kKingKeyRecord - 1), Padded("AARON", 12));
}

// The set-up files of a new billing code, and its address file when asked.
void WriteNewco(Harness& harness, bool withAddressFile) {
  harness.WriteDiskDrive("B\r\n");
  harness.folder.Write("NEWCO.TOT", "");
  harness.folder.Write("NEWCO0.CDE", "");
  if (withAddressFile) harness.folder.Write("NEWCO.ADD", AddressHeaderBytes(" 1", " 0"));
}

// NEWCO as an import left it that was cut off among the renames of the files
// it made: the address file in, the others still under their work names.
void WriteNewcoCutAmongTheRenames(Harness& harness) {
  WriteNewco(harness, false);
  FaultyDisk disk;
  disk.StopAt(DiskCall::kRename, 2);
  std::istringstream in("Billing Name\r\nNEW\r\n");
  std::ostringstream err;
  ImportRequest request;
  request.billingCodeName = "NEWCO";
  request.file = "-";
  try {
    RunImport(harness.drives, request, in, err, disk);
  } catch (const RunStopped&) {
  }
}

const std::string kAcmeReopen = "\rACME\rX";
// A later start-up answers the missing-file questions with O, should a
// file still be missing; at the module menu an O changes nothing.
const std::string kNewcoReopen = "\rNEWCO\rOOX";
const std::string kLookUpJones = "\rACME\rLJONES\r";
const std::string kLookUpSmith = "\rACME\rLSMITH\r";

std::set<std::string> Names(std::initializer_list<std::string_view> names) {
  std::set<std::string> padded;
  for (const std::string_view name : names) padded.insert(Padded(name, 12));
  return padded;
}

ClientOperation ChangeOfJones(const char* what, std::string keys, std::string done,
                              std::set<std::string> changed = Names({"JONES"})) {
  return {what,
          [](Harness& h) { WriteAcme(h); },
          "ACME",
          kLookUpJones,
          std::move(keys),
          std::move(done),
          std::move(changed),
          kAcmeReopen};
}

}  // namespace

const std::vector<ClientOperation>& ClientOperations() {
  static const std::vector<ClientOperation> kOperations = {
      {"the key-file rewrite on leaving",
       [](Harness& h) {
         WriteAcme(
             h,
             {"SMITH", "KING", "ADAMS", "HILL", "BAKER", "JONES", "CLARK", "GRANT", "DAVIS", "FOX", "EVANS"},
             "U ");
       },
       "ACME",
       "\rACME\r",
       "X",
       "",
       {},
       kAcmeReopen},
      {"the compaction as the billing code opens",
       WriteAcmeDueForCompaction,
       "ACME",
       "\r",
       "ACME\r",
       "LOOK At/Change/Delete Addresses",
       {},
       kAcmeReopen},
      {"the repair of what cut writes left, as the billing code opens", WriteAcmeLeftByCutWrites, "ACME",
       "\r", "ACME\r", "LOOK At/Change/Delete Addresses", Names({"JONES"}), kAcmeReopen},
      {"the unsorted mark of a key file left sorted over a removed name, as the billing code opens",
       WriteAcmeLeftMarkedSorted,
       "ACME",
       "\r",
       "ACME\r",
       "LOOK At/Change/Delete Addresses",
       {},
       kAcmeReopen},
      {"the renames of new files a cut import left, as the billing code opens",
       WriteNewcoCutAmongTheRenames,
       "NEWCO",
       "\r",
       "NEWCO\r",
       "LOOK At/Change/Delete Addresses",
       {},
       "\rNEWCO\rX"},
      {"the rebuild as the billing code opens",
       [](Harness& h) {
         WriteBillingCode(h, "ACME", {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS", "JONES", "SMITH"});
         Patch(h, "ACME.AGE", 0, AgeingHeaderBytes(" 0", " 0", " 1"));
       },
       "ACME",
       "\r",
       "ACME\r",
       "LOOK At/Change/Delete Addresses",
       {},
       kAcmeReopen},
      {"O for a missing address file",
       [](Harness& h) { WriteNewco(h, false); },
       "NEWCO",
       "\rNEWCO\r",
       "O",
       "NEWCO.KEY NOT FOUND",
       {},
       kNewcoReopen},
      {"O for a missing key file",
       [](Harness& h) { WriteNewco(h, true); },
       "NEWCO",
       "\rNEWCO\r",
       "O",
       "Billing Name You Wish To Add?",
       {},
       kNewcoReopen},
      {"the commit of a new client", [](Harness& h) { WriteAcme(h); }, "ACME", "\rACME\raadams2\r",
       "Adams Two Ltd\r712.5\rq", "Billing Name You Wish To Add?", Names({"ADAMS2"}), kAcmeReopen},
      ChangeOfJones("a change of line 1", "1New Name\r", "1) New Name"),
      ChangeOfJones("a change of line 2", "22 Side Street\r", "2) 2 Side Street"),
      ChangeOfJones("a change of line 5", "5Far Away\r", "5) Far Away"),
      ChangeOfJones("a change of the billing name", "6aaron\r", "6) AARON", Names({"JONES", "AARON"})),
      ChangeOfJones("a change of the RE line", "7Re: Invoice\r", "7) Re: Invoice"),
      ChangeOfJones("a change of the rate version", "97", "9) 7"),
      ChangeOfJones("the balance stored", "811234.5\r\r", "8)  $1,234.50"),
      ChangeOfJones("a delete", "D", "JONES        DELETED"),
      ChangeOfJones("an erase", "EY", "*** JONES        ERASED ***"),
      {"an erase of an address two names share", [](Harness& h) { WriteAcmeSharingSmithsAddress(h, 1); },
       "ACME", kLookUpSmith, "EY", "*** FILE DISPLAY COMPLETED ***", Names({"SMITH", "SMITH.2"}),
       kAcmeReopen},
      {"an erase of an address three names share", [](Harness& h) { WriteAcmeSharingSmithsAddress(h, 2); },
       "ACME", kLookUpSmith, "EY", "*** FILE DISPLAY COMPLETED ***", Names({"SMITH", "SMITH.2", "SMITH.3"}),
       kAcmeReopen},
      // DAVIS leads to address record 0: the look-up removes it as it meets
      // it and shows EVANS; a later look-up of DAVIS finishes what a cut
      // left undone, or finds no DAVIS.
      {"the removal of a damaged entry",
       [](Harness& h) {
         WriteAcme(h);
         Patch(h, "ACME.KEY", kKeyLength * static_cast<std::size_t>(kDavisKeyRecord - 1) + kAddressNoOffset,
               Int16(0));
       },
       "ACME", "\rACME\r", "LDAVIS\r", "EVANS LTD", Names({"DAVIS"}), "\rACME\rLDAVIS\r\rX"},
      {"the look-up of a client without an ageing record",
       [](Harness& h) { WriteAcmeWithoutAgeingRecordFor(h, kJonesKeyRecord); }, "ACME", "\rACME\r",
       "LJONES\r", "Present Bal   8)      $0.00", Names({"JONES"}), kAcmeReopen},
      // DAVIS is handed its record as the printout reaches it, before the
      // pause that follows the sixth client.
      {"the address printout of a client without an ageing record",
       [](Harness& h) { WriteAcmeWithoutAgeingRecordFor(h, kDavisKeyRecord); }, "ACME", "\rACME\rP",
       "O/\rE\r", "CHANGE PAPER THEN PRESS RETURN TO CONTINUE", Names({"DAVIS"}), kAcmeReopen},
  };
  return kOperations;
}

const ClientOperation& FindOperation(std::string_view what) {
  for (const ClientOperation& operation : ClientOperations()) {
    if (operation.what == what) return operation;
  }
  throw std::logic_error("no such operation");
}

void RunOperation(const ClientOperation& operation, OperationRun& run,
                  const std::function<void(FaultyDisk&)>& arm) {
  Harness& harness = run.harness;
  operation.prepare(harness);
  harness.Keys(operation.before + operation.keys);
  harness.AtKeyWait(operation.before.size(), [&] {
    run.firstKeyWait = harness.KeyWaits().size();
    run.countsBefore = harness.disk.AllCounts();
    run.journalBefore = harness.disk.Journal().size();
    run.filesBefore = TakeSnapshot(harness.disk, harness.folder.path());
    if (arm) arm(harness.disk);
  });
  run.outcome = harness.Run();
}

Clients StoredClients(const FolderFiles& files, std::string_view code) {
  const std::string base(code);
  const std::string keyFile = base + ".KEY";
  Clients clients;
  const int topRecord = DecodeInt16(RecordIn(files, keyFile, kKeyLength, 1).substr(12, 2));
  for (int recordNo = 2; recordNo <= topRecord; ++recordNo) {
    std::string key = RecordIn(files, keyFile, kKeyLength, recordNo);
    const std::string name = key.substr(0, 12);
    if (name == kRemovalMarker) continue;
    const int addressRecordNo = DecodeInt16(key.substr(12, 2));
    const int ageingRecordNo = DecodeInt16(key.substr(kAgeingNoOffset, 2));
    key.replace(kAgeingNoOffset, 2, 2, '\0');
    clients[name] =
        key + RecordIn(files, base + ".ADD", kAddressLength, addressRecordNo) +
        (ageingRecordNo >= 3 ? RecordIn(files, base + ".AGE", kAgeingLength, ageingRecordNo) : "") +
        SummaryRecordsOf(files, base, key);
  }
  return clients;
}

std::vector<std::string> ReleasedRecordsOfLiveNames(const FolderFiles& files, std::string_view code) {
  const std::string base(code);
  const std::string keyFile = base + ".KEY";
  std::vector<std::string> problems;
  const std::string ageingHeader = RecordIn(files, base + ".AGE", kAgeingLength, 1);
  int ageingHolders = 0;
  const int topRecord = DecodeInt16(RecordIn(files, keyFile, kKeyLength, 1).substr(12, 2));
  for (int recordNo = 2; recordNo <= topRecord; ++recordNo) {
    const std::string key = RecordIn(files, keyFile, kKeyLength, recordNo);
    const std::string name = key.substr(0, 12);
    if (name == kRemovalMarker) continue;
    const int addressRecordNo = DecodeInt16(key.substr(kAddressNoOffset, 2));
    if (addressRecordNo >= 2 &&
        RecordIn(files, base + ".ADD", kAddressLength, addressRecordNo).starts_with(kRemovalMarker))
      problems.push_back(name + " leads to address record " + std::to_string(addressRecordNo) +
                         ", marked removed");
    for (int period = 1; period <= 4; ++period) {
      const int summaryRecordNo = DecodeInt16(key.substr(kSummaryNo1Offset + 2 * (period - 1), 2));
      if (summaryRecordNo < 2) continue;
      const std::string summary = RecordIn(files, base + ".SUM", kSummaryLength, summaryRecordNo);
      if (DecodeInt16(summary.substr(kVoidMarkOffset, 2)) == kReleasedSummary)
        problems.push_back(name + " leads to summary record " + std::to_string(summaryRecordNo) +
                           ", released");
    }
    if (DecodeInt16(key.substr(kAgeingNoOffset, 2)) >= 3) ++ageingHolders;
  }
  // The count of ageing records in use, as long as no compaction has it
  // marked unfinished (it counts afresh then) and the file is set up.
  const bool compacting = ageingHeader[kCompactionMarkOffset] == kCompactionMark;
  const double lastUsedRecord = TextToNumber(ageingHeader.substr(0, 8));
  const double inUseCount = TextToNumber(ageingHeader.substr(8, 8));
  if (!compacting && lastUsedRecord >= 3 && inUseCount < ageingHolders)
    problems.push_back("the ageing header counts " + std::to_string(static_cast<int>(inUseCount)) +
                       " records in use, but " + std::to_string(ageingHolders) + " billing names hold one");
  return problems;
}

Reopened Reopen(const ClientOperation& operation, const FolderFiles& left) {
  Harness next;
  WriteFolder(left, next.folder.path());
  next.Keys(operation.reopen);
  next.Run();
  return {StoredClients(ReadFolder(next.folder.path()), operation.code),
          CheckBillingCode(next.drives, "B", operation.code)};
}

void ExpectClean(const CheckReport& report) {
  EXPECT_FALSE(report.unreadable) << *report.unreadable;
  for (const Finding& finding : report.findings) ADD_FAILURE() << FormatFinding(finding);
}

void ExpectClientsKept(const Clients& before, const Clients& done, const Clients& left,
                       const std::set<std::string>& changed) {
  std::set<std::string> names;
  for (const Clients* clients : {&before, &done, &left}) {
    for (const auto& [name, bytes] : *clients) names.insert(name);
  }
  const auto find = [](const Clients& clients, const std::string& name) -> std::optional<std::string> {
    const auto it = clients.find(name);
    if (it == clients.end()) return std::nullopt;
    return it->second;
  };
  for (const std::string& name : names) {
    const auto now = find(left, name);
    if (changed.contains(name)) {
      EXPECT_TRUE(now == find(before, name) || now == find(done, name))
          << name << " is neither as before nor as done";
      continue;
    }
    EXPECT_EQ(now, find(before, name)) << name;
  }
}

std::vector<std::string> Unflushed(const std::vector<FaultyDisk::Entry>& journal, std::size_t length) {
  std::map<FaultyDisk::FileId, std::string> files;
  std::map<std::filesystem::path, std::string> folders;
  for (std::size_t i = 0; i < length && i < journal.size(); ++i) {
    const FaultyDisk::Entry& entry = journal[i];
    const std::string name = entry.path.filename().string();
    switch (entry.call) {
      case DiskCall::kWrite:
        files[entry.file] = "a write to " + name;
        break;
      case DiskCall::kFlush:
        if (entry.file == 0) {
          folders.erase(entry.path);
        } else {
          files.erase(entry.file);
        }
        break;
      case DiskCall::kOpen:
      case DiskCall::kRename:
      case DiskCall::kDelete:
        folders[entry.path.parent_path()] = std::string("the ") + DiskCallName(entry.call) + " of " + name;
        break;
      default:
        break;
    }
  }
  std::vector<std::string> unflushed;
  for (const auto& [file, what] : files) unflushed.push_back(what);
  for (const auto& [folder, what] : folders) unflushed.push_back(what);
  return unflushed;
}

}  // namespace custaddr::test
