#include "tools/consistency_checker.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "ageing/ageing_compaction.h"
#include "ageing/ageing_file.h"
#include "ageing/interrupted_writes.h"
#include "files/encoding.h"
#include "files/file_system.h"
#include "records/address_file.h"
#include "records/billing_name.h"
#include "records/key_file.h"
#include "records/name_index.h"
#include "records/summary_file.h"
#include "text/cp437.h"
#include "text/dos_error.h"
#include "text/text.h"

namespace custaddr {

namespace {

// The work files of a key-file rewrite and an ageing compaction, which lie
// on the data drive only while one runs. Found at rest, one was cut off; the
// message says where the data stands. A rewrite's file beside a whole key
// file is harmless: the rename never happened, and the next rewrite makes
// its file anew (the old key file's backup is not read either); beside a
// key file that is missing or not whole it may hold the only copy. While
// the module has the billing code open, they are its work in progress. New
// forms of unfinished work (a journal, a marker) belong in this table.
struct Leftover {
  std::string_view name;
  std::string_view problem;
  std::string_view inProgress;
  std::string_view harmlessBesideAWholeKeyFile;  // empty: a finding all the same
};
constexpr Leftover kLeftovers[] = {
    {"TMPFLE", "the key-file rewrite was left unfinished: its temporary file is still there",
     "the key-file rewrite is in progress in the other run: its temporary file is being written",
     "a key-file rewrite was cut off before its new file took the key file's place: the key file is "
     "whole, and the next rewrite makes this file anew"},
    {"ABABAB", "the key-file rewrite was left unfinished: the old key file lies under this name",
     "the key-file rewrite is in progress in the other run: the old key file lies under this name",
     "a key-file rewrite left the old key file under this name once the new one was in place: the key "
     "file is whole, and nothing reads this one"},
    {"NEWAGEXX.AGE", "the ageing file compaction was left unfinished: its new file is still there",
     "the ageing file compaction is in progress in the other run: its new file is being written", ""},
};

// A key file with its header and whole records, so that what a rewrite
// left beside it holds nothing the key file lacks.
bool KeyFileIsWhole(const ClientFileBytes& files) {
  return files.key.size() >= kKeyRecordLength && files.key.size() % kKeyRecordLength == 0;
}

constexpr std::array<std::string_view, std::size(kLeftovers)> LeftoverNames() {
  std::array<std::string_view, std::size(kLeftovers)> names;
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kLeftovers[i].name;
  return names;
}
constexpr auto kLeftoverNames = LeftoverNames();

std::string Quoted(std::string_view bytes) { return "\"" + Cp437ToUtf8(TrimTrailingBlanks(bytes)) + "\""; }

bool IsZeroRecord(std::string_view record) {
  return std::all_of(record.begin(), record.end(), [](char c) { return c == '\0'; });
}

// The address, summary, ageing and key files are checked in that order,
// each from its own records; the key records last, against the other three.
class Checker {
 public:
  Checker(const ClientFileBytes& files, bool openInModule, CheckReport& report)
      : files_(files),
        openInModule_(openInModule),
        report_(report),
        keyName_(files.ClientFile(".KEY")),
        addressName_(files.ClientFile(".ADD")),
        summaryName_(files.ClientFile(".SUM")),
        ageingName_(files.ClientFile(".AGE")),
        keyRecords_(files.key, kKeyRecordLength),
        addressRecords_(files.address, kAddressRecordLength),
        ageingRecords_(files.ageing ? std::string_view(*files.ageing) : std::string_view(),
                       kAgeingRecordLength),
        summaryRecordCount_(files.summary ? FileRecords(*files.summary, kSummaryRecordLength).Count() : 0) {}

  void Run() {
    CheckWholeRecords(keyName_, keyRecords_, kKeyRecordLength,
                      DecodeKeyHeader(keyRecords_.Record(1)).topRecord);
    CheckAddressFile();
    CheckSummaryFile();
    CheckAgeingFile();
    FindWhatTheOpeningMends();
    CheckKeyFile();
    CheckAgeingCounts();
    // A record no live name leads to is read by nothing until it is handed
    // out again, and then written whole.
    CheckWholeRecords(addressName_, addressRecords_, kAddressRecordLength,
                      usedAddresses_.contains(addressRecords_.Count()) ? addressRecords_.Count() : 0);
    if (files_.ageing) {
      const bool held = firstHolderOfAgeingRecord_.contains(static_cast<int>(ageingRecords_.Count()));
      CheckWholeRecords(ageingName_, ageingRecords_, kAgeingRecordLength,
                        held ? std::optional<long>(ageingRecords_.Count()) : 0);
    }
    CheckInterruptedWrites();
  }

 private:
  void Add(const std::string& file, long recordNo, std::string problem) {
    report_.findings.push_back({file, recordNo, std::move(problem)});
  }

  // Beyond the records in use (`inUse`: the last of them), a partial record
  // is what a write cut short left (a full disk): nothing reads it, and it
  // is written whole when it is handed out.
  void CheckWholeRecords(const std::string& file, const FileRecords& records, std::size_t length,
                         std::optional<long> inUse = std::nullopt) {
    if (records.Tail() == 0) return;
    const std::string partial = "the file ends inside this record (" + std::to_string(records.Tail()) +
                                " of its " + std::to_string(length) + " bytes)";
    if (inUse && records.Count() > *inUse) {
      AddHarmless(file, records.Count(),
                  partial + ", which nothing in use leads to: it is written whole when it is handed out");
      return;
    }
    Add(file, records.Count(), partial);
  }

  void AddHarmless(const std::string& file, long recordNo, std::string note) {
    // While a module has the files open, what it has handed out and not yet
    // counted is its work in progress.
    auto& list = openInModule_ ? report_.inProgress : report_.harmless;
    list.push_back({file, recordNo, std::move(note)});
  }

  // Interrupted writes ------------------------------------------------------

  // What the next opening finishes or reclaims, found as it finds it.
  void FindWhatTheOpeningMends() {
    const KeyHeaderFields keyHeader = DecodeKeyHeader(keyRecords_.Record(1));
    const long lastKey = std::min<long>({keyHeader.topRecord, keyRecords_.Count(), kMaxKeyTopRecord});
    const long lastAddress = std::min<long>(addressTop_, kLastAddressRecord);
    if (lastKey < 1 || addressTop_ < 1) return;
    interrupted_ = FindInterruptedWrites(keyHeader.sortFlag, Block(keyRecords_, lastKey),
                                         Block(addressRecords_, lastAddress), ageingHeader_);
    // A header claiming more names than the index holds stops the opening
    // before it takes the mark back; one claiming records beyond the end of
    // the file has it count those as names.
    mendsSortedMark_ = interrupted_.sortedMarkBroken && keyHeader.topRecord <= kMaxKeyTopRecord &&
                       keyHeader.topRecord <= keyRecords_.Count();
  }

  // A removed name or a name out of order under the sorted mark, and the
  // count beside them: harmless where the next opening takes the mark back
  // and counts the names, the problem then ending with what mends it.
  void AddUnderSortedMark(long recordNo, const std::string& problem, std::string_view end,
                          std::string_view mendedEnd) {
    if (!mendsSortedMark_) {
      Add(keyName_, recordNo, problem + std::string(end));
      return;
    }
    AddHarmless(keyName_, recordNo, problem + std::string(mendedEnd));
  }

  void CheckInterruptedWrites() {
    const InterruptedWrites& found = interrupted_;
    for (const int recordNo : found.unusedAddresses) {
      AddHarmless(addressName_, recordNo,
                  "counted in use, but no billing name leads to it (a write cut off, or the deletion of "
                  "its last billing name, left it): the next opening releases it");
    }
    if (found.unusedAgeingRecords > 0) {
      AddHarmless(ageingName_, 1,
                  "header inUseCount " + std::to_string(ageingHeader_->inUseCount) + " counts " +
                      std::to_string(found.unusedAgeingRecords) +
                      " records no billing name holds (left by a write cut off): the next opening "
                      "releases them");
    }
  }

  // Records 2..last as one block.
  static std::string Block(const FileRecords& records, long last) {
    std::string block;
    for (long recordNo = 2; recordNo <= last; ++recordNo) block += records.Record(recordNo);
    return block;
  }

  // Address file ------------------------------------------------------------

  // Whether an address record that a key record can name (2..10000) is in
  // the file and marked removed.
  bool AddressRemoved(long recordNo) const {
    const long last = std::min<long>(addressRecords_.Count(), kLastAddressRecord);
    if (recordNo < kFirstAddressRecord || recordNo > last) return false;
    return MarksRemovedAddress(DecodeAddressRecord(addressRecords_.Record(recordNo)).name);
  }

  void CheckAddressFile() {
    const AddressHeaderFields header = DecodeAddressHeader(addressRecords_.Record(1));
    addressTop_ = header.topRecord;
    if (header.topRecord < 1) {
      Add(addressName_, 1, "header topRecord " + std::to_string(header.topRecord) + " is below 1");
      return;
    }
    if (header.topRecord > kLastAddressRecord) {
      Add(addressName_, 1,
          "header topRecord " + std::to_string(header.topRecord) + " is above " +
              std::to_string(kLastAddressRecord) + ", the last valid address record");
    }
    const long lastPresent = std::min<long>({header.topRecord, kLastAddressRecord, addressRecords_.Count()});
    long removed = 0;
    for (long recordNo = kFirstAddressRecord; recordNo <= lastPresent; ++recordNo) {
      if (AddressRemoved(recordNo)) ++removed;
    }
    // Records the alignment with the key file skipped are counted as in use.
    const long handedOut = header.topRecord - 1L;
    const long inUse = handedOut - removed;
    report_.addresses = static_cast<int>(inUse);
    if (header.addressCount > handedOut) {
      Add(addressName_, 1,
          "header addressCount " + std::to_string(header.addressCount) + " exceeds the " +
              std::to_string(handedOut) + " records handed out (topRecord " +
              std::to_string(header.topRecord) + ")");
    } else if (header.addressCount < inUse) {
      Add(addressName_, 1,
          "header addressCount " + std::to_string(header.addressCount) + " is below the " +
              std::to_string(inUse) + " address records in use");
    }
  }

  // Summary file ------------------------------------------------------------

  void CheckSummaryFile() {
    if (!files_.summary) {
      Add(summaryName_, 0, "the file is missing");
      return;
    }
    CheckWholeRecords(summaryName_, FileRecords(*files_.summary, kSummaryRecordLength), kSummaryRecordLength);
  }

  // Ageing file -------------------------------------------------------------

  void CheckAgeingFile() {
    if (!files_.ageing) {
      Add(ageingName_, 0,
          "the file is missing: the next opening creates it and clears every client's figures");
      return;
    }
    const std::string_view headerBytes = ageingRecords_.Record(1);
    if (HeaderMarksUnfinishedCompaction(headerBytes)) {
      // The key records may still hold the numbers of the old file: the
      // checks of their ageing record numbers would only repeat that.
      if (openInModule_) {
        report_.inProgress.push_back(
            {ageingName_, 1,
             "compaction in progress in the other run: the key records are getting the numbers of their "
             "copies"});
        return;
      }
      Add(ageingName_, 1,
          "compaction left unfinished: the key records are still to get the numbers of their copies, "
          "which the next opening gives them");
      return;
    }
    const AgeingState header = DecodeAgeingHeader(headerBytes);
    if (header.lastUsedRecord < kFirstClientAgeingRecord) {
      Add(ageingName_, 1,
          "header lastUsedRecord " + std::to_string(header.lastUsedRecord) +
              " is below 3: the next opening rebuilds the file and clears every client's figures");
      return;
    }
    ageingHeader_ = header;
    if (!IsValidPeriod(header.currentPeriod)) {
      Add(ageingName_, 1,
          "header currentPeriod " + std::to_string(header.currentPeriod) + " is outside 1..4");
    }
    const long long released = static_cast<long long>(header.lastUsedRecord) - 2 - header.inUseCount;
    if (released < 0) {
      Add(ageingName_, 1,
          "header inUseCount " + std::to_string(header.inUseCount) + " exceeds lastUsedRecord - 2 (" +
              std::to_string(static_cast<long long>(header.lastUsedRecord) - 2) + ")");
    }
    report_.ageingRecords = header.lastUsedRecord - 2;
    CheckNextClientRecord(header.lastUsedRecord + 1L);
  }

  // A hand-out zeroes the record after the one it gives, so the next client
  // starts from nothing; figures there would become the next client's.
  void CheckNextClientRecord(long recordNo) {
    if (recordNo > ageingRecords_.Count() || IsZeroRecord(ageingRecords_.Record(recordNo))) return;
    Add(ageingName_, recordNo,
        "the record the next client will be given is not empty: it would start with these figures");
  }

  void CheckAgeingCounts() {
    if (!ageingHeader_) return;
    if (ageingHolders_ > ageingHeader_->inUseCount) {
      Add(ageingName_, 1,
          "header inUseCount " + std::to_string(ageingHeader_->inUseCount) + " is below the " +
              std::to_string(ageingHolders_) + " billing names holding an ageing record");
    }
  }

  // Key file ----------------------------------------------------------------

  void CheckKeyFile() {
    const KeyHeaderFields header = DecodeKeyHeader(keyRecords_.Record(1));
    if (header.topRecord < 1) {
      Add(keyName_, 1,
          "header topRecord " + std::to_string(header.topRecord) +
              " is below 1: the module takes the key file for missing");
      return;
    }
    if (header.sortFlag != kSortedMark && header.sortFlag != kUnsortedMark) {
      Add(keyName_, 1, "header sortFlag " + Quoted(std::string(1, header.sortFlag)) + " is neither S nor U");
    }
    if (header.topRecord > kMaxKeyTopRecord) {
      Add(keyName_, 1,
          "header topRecord " + std::to_string(header.topRecord) + " is above " +
              std::to_string(kMaxKeyTopRecord) + ": the names do not fit the name index");
    }
    const long recordCount = keyRecords_.Count();
    if (header.topRecord > recordCount) {
      Add(keyName_, 1,
          "header topRecord " + std::to_string(header.topRecord) +
              ", but the file holds records only up to " + std::to_string(recordCount));
    }
    sorted_ = header.sortFlag == kSortedMark;
    const long last = std::min<long>(header.topRecord, recordCount);
    for (long recordNo = 2; recordNo <= last; ++recordNo) {
      CheckKeyRecord(recordNo, DecodeKeyRecord(keyRecords_.Record(recordNo)));
    }
    report_.billingNames = liveNames_;
    if (header.recordsInUse != liveNames_ + 1) {
      if (header.sortFlag == kUnsortedMark && header.topRecord <= kMaxKeyTopRecord &&
          header.topRecord <= recordCount) {
        // A removal or an adding cut off between its key records and the
        // count; under the unsorted mark the exit's rewrite counts afresh.
        AddHarmless(keyName_, 1,
                    "header recordsInUse " + std::to_string(header.recordsInUse) + ", but " +
                        std::to_string(liveNames_) + " billing names are in use (" +
                        std::to_string(liveNames_ + 1) +
                        " expected; a write cut off left it): leaving the module writes the key file anew "
                        "and counts them");
        return;
      }
      AddUnderSortedMark(1,
                         "header recordsInUse " + std::to_string(header.recordsInUse) + ", but " +
                             std::to_string(liveNames_) + " billing names are in use (" +
                             std::to_string(liveNames_ + 1) + " expected",
                         ")", "; a write cut off left it): the next opening counts them afresh");
    }
  }

  void CheckKeyRecord(long recordNo, const KeyRecordFields& record) {
    if (record.billingName == kRemovalMarker) {
      if (sorted_) {
        AddUnderSortedMark(recordNo, "a removed billing name under the header's sorted mark", "",
                           " (a write cut off left it): the next opening marks the key file unsorted, and "
                           "leaving the module writes it anew without the removed names");
      }
      return;
    }
    ++liveNames_;
    CheckBillingName(recordNo, record.billingName);
    CheckAddressRecordNo(recordNo, record.addressRecordNo);
    CheckAgeingRecordNo(recordNo, record.ageingRecordNo, record.billingName);
    CheckSummaryRecordNos(recordNo, record);
  }

  void CheckBillingName(long recordNo, std::string_view name) {
    // Twelve blanks pass: the adding dialogue and the change of line 6 store
    // a line of blanks only as the name of none.
    if (!IsNormalisedBillingName(name)) {
      Add(keyName_, recordNo,
          "billing name " + Quoted(name) +
              " is not a stored billing name (no blanks before its end, no "
              "control characters or small letters)");
    }
    const auto [first, isFirst] = firstRecordOfName_.try_emplace(name, recordNo);
    if (!isFirst) {
      Add(keyName_, recordNo,
          "billing name " + Quoted(name) + " is also in record " + std::to_string(first->second));
    }
    // string_view compares bytes as unsigned characters: the order of character codes.
    if (sorted_ && previousLiveName_ && name < *previousLiveName_) {
      AddUnderSortedMark(recordNo,
                         "billing name " + Quoted(name) +
                             " is out of name order under the header's sorted mark (it follows " +
                             Quoted(*previousLiveName_),
                         ")",
                         "; a write cut off left it): the next opening marks the key file unsorted, and "
                         "leaving the module writes it anew in name order");
    }
    previousLiveName_ = name;
  }

  void CheckAddressRecordNo(long recordNo, int addressRecordNo) {
    const std::string number = "address record " + std::to_string(addressRecordNo);
    if (!IsAddressRecordNo(addressRecordNo)) {
      Add(keyName_, recordNo, number + " is outside 2..10000: the entry is damaged");
      return;
    }
    if (addressRecordNo > addressTop_) {
      Add(keyName_, recordNo,
          number + " has not been handed out (the address file's topRecord is " +
              std::to_string(addressTop_) + ")");
      return;
    }
    if (addressRecordNo > addressRecords_.Count()) {
      Add(keyName_, recordNo, number + " lies beyond the end of the address file");
      return;
    }
    usedAddresses_.insert(addressRecordNo);
    if (AddressRemoved(addressRecordNo)) {
      Add(keyName_, recordNo,
          number +
              " is marked removed: an erase was cut off before it removed this billing name; the next "
              "opening removes it");
    }
  }

  void CheckAgeingRecordNo(long recordNo, int ageingRecordNo, std::string_view billingName) {
    if (ageingRecordNo < kFirstClientAgeingRecord || !ageingHeader_) return;
    ++ageingHolders_;
    const std::string number = "ageing record " + std::to_string(ageingRecordNo);
    if (ageingRecordNo > ageingHeader_->lastUsedRecord) {
      Add(keyName_, recordNo,
          number + " has not been handed out (lastUsedRecord " +
              std::to_string(ageingHeader_->lastUsedRecord) +
              "): a client added later would be given it too");
    } else if (ageingRecordNo > ageingRecords_.Count()) {
      Add(keyName_, recordNo, number + " lies beyond the end of the ageing file");
    } else {
      CheckAmounts(ageingRecordNo);
    }
    const auto [first, isFirst] = firstHolderOfAgeingRecord_.try_emplace(ageingRecordNo, billingName);
    if (!isFirst) Add(keyName_, recordNo, number + " is also held by billing name " + Quoted(first->second));
  }

  void CheckAmounts(int ageingRecordNo) {
    const std::string_view record = ageingRecords_.Record(ageingRecordNo);
    for (int fieldNo = 1; fieldNo <= kAgeingFieldCount; ++fieldNo) {
      if (IsFiniteDouble(AgeingField(record, fieldNo))) continue;
      Add(ageingName_, ageingRecordNo, "field " + std::to_string(fieldNo) + " holds no finite amount");
    }
  }

  void CheckSummaryRecordNos(long recordNo, const KeyRecordFields& record) {
    if (!files_.summary) return;
    for (int period = 1; period <= 4; ++period) {
      const int summaryRecordNo = record.summaryRecordNos[static_cast<std::size_t>(period - 1)];
      if (summaryRecordNo < 2 || summaryRecordNo <= summaryRecordCount_) continue;
      Add(keyName_, recordNo,
          "summary record " + std::to_string(summaryRecordNo) + " of period " + std::to_string(period) +
              " lies beyond the end of the summary file");
    }
  }

  const ClientFileBytes& files_;
  const bool openInModule_;
  CheckReport& report_;
  const std::string keyName_;
  const std::string addressName_;
  const std::string summaryName_;
  const std::string ageingName_;
  const FileRecords keyRecords_;
  const FileRecords addressRecords_;
  const FileRecords ageingRecords_;
  const long summaryRecordCount_;

  int addressTop_ = 0;
  std::optional<AgeingState> ageingHeader_;
  InterruptedWrites interrupted_;
  bool mendsSortedMark_ = false;

  bool sorted_ = false;
  int liveNames_ = 0;
  int ageingHolders_ = 0;
  std::optional<std::string_view> previousLiveName_;
  std::map<std::string_view, long> firstRecordOfName_;  // names are views of keyRecords_
  std::map<int, std::string_view> firstHolderOfAgeingRecord_;
  std::set<long> usedAddresses_;  // by live names
};

}  // namespace

std::string FormatFinding(const Finding& finding) {
  // File names are CP437, as the module names the files; the problem is UTF-8 already.
  const std::string file = Cp437ToUtf8(finding.file);
  if (finding.recordNo == 0) return file + ": " + finding.problem;
  return file + " record " + std::to_string(finding.recordNo) + ": " + finding.problem;
}

std::vector<std::string> FormatGroupedFindings(const std::vector<Finding>& findings) {
  constexpr std::size_t kRecordNumbersShown = 5;
  std::vector<std::vector<const Finding*>> groups;
  std::map<std::pair<std::string_view, std::string_view>, std::size_t> groupOfKind;
  for (const Finding& finding : findings) {
    const auto [at, added] = groupOfKind.try_emplace({finding.file, finding.problem}, groups.size());
    if (added) groups.emplace_back();
    groups[at->second].push_back(&finding);
  }
  std::vector<std::string> lines;
  for (const std::vector<const Finding*>& group : groups) {
    if (group.size() == 1) {
      lines.push_back(FormatFinding(*group.front()));
      continue;
    }
    std::string numbers;
    for (std::size_t i = 0; i < std::min(group.size(), kRecordNumbersShown); ++i)
      numbers += (i == 0 ? "" : ", ") + std::to_string(group[i]->recordNo);
    if (group.size() > kRecordNumbersShown) numbers += ", ...";
    lines.push_back(Cp437ToUtf8(group.front()->file) + " " + std::to_string(group.size()) + " records (" +
                    numbers + "): " + group.front()->problem);
  }
  return lines;
}

CheckReport CheckClientFiles(const ClientFileBytes& files) {
  CheckReport report;
  Checker(files, false, report).Run();
  return report;
}

namespace {

// The check of one steady view: its work files and its four files.
CheckReport CheckView(const BillingCodeView& view) {
  CheckReport report;
  report.openInModule = view.openInModule;
  for (const Leftover& leftover : kLeftovers) {
    const std::string name = view.files.dataDrive + ":" + std::string(leftover.name);
    if (std::find(view.workFiles.begin(), view.workFiles.end(), name) == view.workFiles.end()) continue;
    if (view.openInModule) {
      report.inProgress.push_back({name, 0, std::string(leftover.inProgress)});
    } else if (!leftover.harmlessBesideAWholeKeyFile.empty() && KeyFileIsWhole(view.files)) {
      report.harmless.push_back({name, 0, std::string(leftover.harmlessBesideAWholeKeyFile)});
    } else {
      report.findings.push_back({name, 0, std::string(leftover.problem)});
    }
  }
  Checker(view.files, view.openInModule, report).Run();
  return report;
}

}  // namespace

CheckReport CheckBillingCode(const std::function<BillingCodeView()>& read) {
  try {
    const std::optional<BillingCodeView> view = ReadSteadyView(read);
    if (view) return CheckView(*view);
    CheckReport report;
    report.keptChanging = true;
    report.unreadable = "they kept changing while they were read (" + std::to_string(kViewReadings) +
                        " readings, no two in a row alike)";
    return report;
  } catch (const DosError& error) {
    CheckReport report;
    report.unreadable = FailureReason(error);
    return report;
  }
}

CheckReport CheckBillingCode(const DriveMap& drives, std::string_view dataDrive,
                             std::string_view billingCodeName) {
  CheckReport report = CheckBillingCode(
      [&] { return ReadBillingCodeView(drives, dataDrive, billingCodeName, kLeftoverNames); });
  if (!report.unreadable || report.keptChanging) return report;
  // Files that cannot be read may be the work of a rewrite cut off; its
  // leftovers say so.
  try {
    for (const Leftover& leftover : kLeftovers) {
      const std::string name = std::string(dataDrive) + ":" + std::string(leftover.name);
      if (FileExists(drives, name)) report.findings.push_back({name, 0, std::string(leftover.problem)});
    }
  } catch (const DosError&) {
    // The drive itself cannot be read: `unreadable` says so already.
  }
  return report;
}

}  // namespace custaddr
