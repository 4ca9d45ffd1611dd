#include "tools/consistency_checker.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "ageing/ageing_compaction.h"
#include "ageing/ageing_file.h"
#include "console/cp437.h"
#include "console/dos_error.h"
#include "files/encoding.h"
#include "files/file_system.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/name_index.h"
#include "records/summary_file.h"

namespace custaddr {

namespace {

// Files that exist on the data drive only while a rewrite or a compaction
// runs. Any of them found at rest means one was cut off; the message says
// where the data stands. Those the module itself makes while it works are
// its work in progress while it has the billing code open. New forms of
// unfinished work (a journal, a marker) belong in this table.
struct Leftover {
  std::string_view name;
  std::string_view problem;
  std::string_view inProgress;  // empty: never made by the module
};
constexpr Leftover kLeftovers[] = {
    {"TMPFLE", "the key-file rewrite was left unfinished: its temporary file is still there",
     "the key-file rewrite is in progress in the module: its temporary file is being written"},
    {"ABABAB", "the key-file rewrite was left unfinished: its backup of the old key file is still there", ""},
    {"NEWAGEXX.AGE", "the ageing file compaction was left unfinished: its new file is still there",
     "the ageing file compaction is in progress in the module: its new file is being written"},
    {"ABBCCDD",
     "the ageing file compaction was left unfinished: its backup of the old ageing file is still there", ""},
};

constexpr std::array<std::string_view, std::size(kLeftovers)> LeftoverNames() {
  std::array<std::string_view, std::size(kLeftovers)> names;
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kLeftovers[i].name;
  return names;
}
constexpr auto kLeftoverNames = LeftoverNames();

std::string Quoted(std::string_view bytes) { return "\"" + Cp437ToUtf8(TrimTrailingBlanks(bytes)) + "\""; }

// A billing name as the adding and changing dialogues store it: 1 to 12
// characters above code 32, no "a".."z", padded with blanks.
// Twelve blanks are a stored name too: the adding dialogue and the change of
// line 6 store a line of blanks only as the name of none.
bool IsStoredBillingName(std::string_view name) {
  const std::string_view text = TrimTrailingBlanks(name);
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return code > ' ' && !(c >= 'a' && c <= 'z');
  });
}

bool IsRemovedAddress(std::string_view record) { return record.starts_with(kRemovalMarker); }

bool IsZeroRecord(std::string_view record) {
  return std::all_of(record.begin(), record.end(), [](char c) { return c == '\0'; });
}

bool Before(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// The first record that held each key, by open addressing over a table of
// record numbers (0: free). The keys stay with the caller, which compares
// them by record number, so a check of a thousand names makes one array, not
// a node per name.
class FirstHolders {
 public:
  explicit FirstHolders(std::size_t keys = 0) : slots_(std::bit_ceil(2 * keys + 2), 0) {}

  // The record that held an equal key first, or 0 after taking recordNo as
  // the first.
  template <typename SameKey>
  long FindOrAdd(std::size_t hash, long recordNo, SameKey sameKey) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      if (slots_[at] == 0) {
        slots_[at] = static_cast<std::int32_t>(recordNo);
        return 0;
      }
      if (sameKey(slots_[at])) return slots_[at];
    }
  }

 private:
  std::vector<std::int32_t> slots_;
};

std::size_t HashOf(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return static_cast<std::size_t>(hash ^ (hash >> 32U));
}

// The fields of an ageing record that hold no finite amount, one bit each.
std::uint16_t NonFiniteFields(std::string_view record) {
  std::uint16_t fields = 0;
  for (int fieldNo = 1; fieldNo <= kAgeingFieldCount; ++fieldNo) {
    if (!IsFiniteDouble(AgeingField(record, fieldNo))) {
      fields |= static_cast<std::uint16_t>(1U << (fieldNo - 1));
    }
  }
  return fields;
}

// The address, ageing and key files are each read once, in that order (of
// the summary file only its size counts): the first two leave what the key
// records are checked against (a mark per removed address record, the fields
// without an amount per ageing record), then the key records are checked as
// they are read.
class Checker {
 public:
  Checker(const ClientFileSources& files, bool openInModule, CheckReport& report)
      : files_(files),
        openInModule_(openInModule),
        report_(report),
        keyName_(files.ClientFile(".KEY")),
        addressName_(files.ClientFile(".ADD")),
        summaryName_(files.ClientFile(".SUM")),
        ageingName_(files.ClientFile(".AGE")) {}

  void Run() {
    CheckWholeRecords(keyName_, files_.key, kKeyRecordLength);
    CheckWholeRecords(addressName_, files_.address, kAddressRecordLength);
    CheckAddressFile();
    CheckSummaryFile();
    CheckAgeingFile();
    CheckKeyFile();
    CheckAgeingCounts();
  }

 private:
  void Add(const std::string& file, long recordNo, std::string problem) {
    report_.findings.push_back({file, recordNo, std::move(problem)});
  }

  void CheckWholeRecords(const std::string& file, const RecordSource& source, std::size_t length) {
    const std::size_t tail = source.size() % length;
    if (tail == 0) return;
    Add(file, source.RecordCount(length),
        "the file ends inside this record (" + std::to_string(tail) + " of its " + std::to_string(length) +
            " bytes)");
  }

  // Address file ------------------------------------------------------------

  // Marks the removed records among 2..10000, the only ones a key record can name.
  void ReadRemovedMarks(RecordWalk& walk) {
    addressRecords_ = files_.address.RecordCount(kAddressRecordLength);
    const long last = std::min<long>(addressRecords_, kLastAddressRecord);
    removedAddress_.assign(static_cast<std::size_t>(std::max(last, 1L)) + 1, 0);
    while (walk.recordNo() < last) {
      const std::string_view records = walk.NextRecords(last - walk.recordNo());
      if (records.empty()) return;
      auto recordNo = static_cast<std::size_t>(walk.recordNo()) - records.size() / kAddressRecordLength;
      for (std::size_t at = 0; at < records.size(); at += kAddressRecordLength) {
        removedAddress_[++recordNo] = IsRemovedAddress({records.data() + at, kAddressRecordLength}) ? 1 : 0;
      }
    }
  }

  bool AddressRemoved(long recordNo) const {
    return static_cast<std::size_t>(recordNo) < removedAddress_.size() &&
           removedAddress_[static_cast<std::size_t>(recordNo)] != 0;
  }

  void CheckAddressFile() {
    RecordWalk walk(files_.address, kAddressRecordLength);
    const AddressHeaderFields header = ParseAddressHeader(walk.NextOrZeros());
    ReadRemovedMarks(walk);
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
    const long lastPresent = std::min<long>({header.topRecord, kLastAddressRecord, addressRecords_});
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
    CheckWholeRecords(summaryName_, *files_.summary, kSummaryRecordLength);
  }

  // Ageing file -------------------------------------------------------------

  void CheckAgeingFile() {
    if (!files_.ageing) {
      Add(ageingName_, 0,
          "the file is missing: the next opening creates it and clears every client's figures");
      return;
    }
    CheckWholeRecords(ageingName_, *files_.ageing, kAgeingRecordLength);
    RecordWalk walk(*files_.ageing, kAgeingRecordLength);
    const std::string headerBytes = walk.NextOrZeros();
    if (HeaderMarksUnfinishedCompaction(headerBytes)) {
      // The key records may still hold the numbers of the old file: the
      // checks of their ageing record numbers would only repeat that.
      if (openInModule_) {
        report_.inProgress.push_back(
            {ageingName_, 1,
             "compaction in progress in the module: the key records are getting the numbers of their "
             "copies"});
        return;
      }
      Add(ageingName_, 1,
          "compaction left unfinished: the key records are still to get the numbers of their copies, "
          "which the next opening gives them");
      return;
    }
    const AgeingHeaderFields header = ParseAgeingHeader(headerBytes);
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
    ReadAgeingRecords(walk, header.lastUsedRecord);
  }

  // Notes the fields without an amount of every record a key record can
  // name (3..lastUsedRecord, 16-bit numbers) and checks the record after
  // lastUsedRecord: a hand-out zeroes the record after the one it gives, so
  // the next client starts from nothing; figures there would become the
  // next client's.
  void ReadAgeingRecords(RecordWalk& walk, int lastUsedRecord) {
    ageingRecords_ = files_.ageing->RecordCount(kAgeingRecordLength);
    const long lastNamed = std::min<long>({lastUsedRecord, kLargestCounter, ageingRecords_});
    nonFiniteFields_.assign(static_cast<std::size_t>(std::max(lastNamed, 0L)) + 1, 0);
    const long next = lastUsedRecord + 1L;
    while (walk.recordNo() < next) {
      const std::optional<std::string_view> record = walk.Next();
      if (!record) return;
      const long recordNo = walk.recordNo();
      if (recordNo >= kFirstClientAgeingRecord && recordNo <= lastNamed) {
        nonFiniteFields_[static_cast<std::size_t>(recordNo)] = NonFiniteFields(*record);
      }
      if (recordNo == next && !IsZeroRecord(*record)) {
        Add(ageingName_, recordNo,
            "the record the next client will be given is not empty: it would start with these figures");
      }
    }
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
    RecordWalk walk(files_.key, kKeyRecordLength);
    const KeyHeaderFields header = ParseKeyHeader(walk.NextOrZeros());
    if (header.topRecord < 1) {
      Add(keyName_, 1,
          "header topRecord " + std::to_string(header.topRecord) +
              " is below 1: the module takes the key file for missing");
      return;
    }
    if (header.sortFlag != 'S' && header.sortFlag != 'U') {
      Add(keyName_, 1, "header sortFlag " + Quoted(std::string(1, header.sortFlag)) + " is neither S nor U");
    }
    if (header.topRecord > kMaxKeyTopRecord) {
      Add(keyName_, 1,
          "header topRecord " + std::to_string(header.topRecord) + " is above " +
              std::to_string(kMaxKeyTopRecord) + ": the names do not fit the name index");
    }
    const long recordCount = files_.key.RecordCount(kKeyRecordLength);
    if (header.topRecord > recordCount) {
      Add(keyName_, 1,
          "header topRecord " + std::to_string(header.topRecord) +
              ", but the file holds records only up to " + std::to_string(recordCount));
    }
    sorted_ = header.sortFlag == 'S';
    const long last = std::min<long>(header.topRecord, recordCount);
    const auto records = static_cast<std::size_t>(std::max(last - 1, 0L));
    names_.reserve(records);
    ageingRecordNos_.reserve(records);
    nameHolders_ = FirstHolders(records);
    ageingRecordHolders_ = FirstHolders(records);
    while (walk.recordNo() < last) {
      const std::optional<std::string_view> record = walk.Next();
      if (!record) break;
      CheckKeyRecord(walk.recordNo(), *record);
    }
    report_.billingNames = liveNames_;
    if (header.recordsInUse != liveNames_ + 1) {
      Add(keyName_, 1,
          "header recordsInUse " + std::to_string(header.recordsInUse) + ", but " +
              std::to_string(liveNames_) + " billing names are in use (" + std::to_string(liveNames_ + 1) +
              " expected)");
    }
  }

  // The billing name of key record recordNo (2 or more, already read).
  std::string_view NameOf(long recordNo) const {
    const auto& name = names_[static_cast<std::size_t>(recordNo - 2)];
    return {name.data(), name.size()};
  }

  void CheckKeyRecord(long recordNo, std::string_view record) {
    const std::string_view name = KeyField(record, key_field::kBillingName);
    std::array<char, kBillingNameWidth>& kept = names_.emplace_back();
    std::copy(name.begin(), name.end(), kept.begin());
    const int ageingRecordNo = KeyNumber(record, key_field::kAgeingRecordNo);
    ageingRecordNos_.push_back(ageingRecordNo);
    if (name == kRemovalMarker) {
      if (sorted_) Add(keyName_, recordNo, "a removed billing name under the header's sorted mark");
      return;
    }
    ++liveNames_;
    CheckBillingName(recordNo, name);
    CheckAddressRecordNo(recordNo, KeyNumber(record, key_field::kAddressRecordNo));
    CheckAgeingRecordNo(recordNo, ageingRecordNo);
    CheckSummaryRecordNos(recordNo, record);
  }

  void CheckBillingName(long recordNo, std::string_view name) {
    if (!IsStoredBillingName(name)) {
      Add(keyName_, recordNo,
          "billing name " + Quoted(name) +
              " is not a stored billing name (no blanks before its end, no "
              "control characters or small letters)");
    }
    const long first =
        nameHolders_.FindOrAdd(HashOf(name), recordNo, [&](long other) { return NameOf(other) == name; });
    if (first != 0) {
      Add(keyName_, recordNo, "billing name " + Quoted(name) + " is also in record " + std::to_string(first));
    }
    if (sorted_ && previousLive_ != 0 && Before(name, NameOf(previousLive_))) {
      Add(keyName_, recordNo,
          "billing name " + Quoted(name) +
              " is out of name order under the header's sorted mark (it follows " +
              Quoted(NameOf(previousLive_)) + ")");
    }
    previousLive_ = recordNo;
  }

  void CheckAddressRecordNo(long recordNo, int addressRecordNo) {
    // Built only for a finding: the check of a clean file makes no text.
    const auto number = [addressRecordNo] { return "address record " + std::to_string(addressRecordNo); };
    if (!IsAddressRecordNo(addressRecordNo)) {
      Add(keyName_, recordNo, number() + " is outside 2..10000: the entry is damaged");
      return;
    }
    if (addressRecordNo > addressTop_) {
      Add(keyName_, recordNo,
          number() + " has not been handed out (the address file's topRecord is " +
              std::to_string(addressTop_) + ")");
      return;
    }
    if (addressRecordNo > addressRecords_) {
      Add(keyName_, recordNo, number() + " lies beyond the end of the address file");
      return;
    }
    if (AddressRemoved(addressRecordNo)) Add(keyName_, recordNo, number() + " is marked removed");
  }

  void CheckAgeingRecordNo(long recordNo, int ageingRecordNo) {
    if (ageingRecordNo < kFirstClientAgeingRecord || !ageingHeader_) return;
    ++ageingHolders_;
    const auto number = [ageingRecordNo] { return "ageing record " + std::to_string(ageingRecordNo); };
    if (ageingRecordNo > ageingHeader_->lastUsedRecord) {
      Add(keyName_, recordNo,
          number() + " has not been handed out (lastUsedRecord " +
              std::to_string(ageingHeader_->lastUsedRecord) +
              "): a client added later would be given it too");
    } else if (ageingRecordNo > ageingRecords_) {
      Add(keyName_, recordNo, number() + " lies beyond the end of the ageing file");
    } else {
      CheckAmounts(ageingRecordNo);
    }
    const long first = ageingRecordHolders_.FindOrAdd(
        static_cast<std::size_t>(ageingRecordNo), recordNo,
        [&](long other) { return ageingRecordNos_[static_cast<std::size_t>(other - 2)] == ageingRecordNo; });
    if (first != 0) {
      Add(keyName_, recordNo, number() + " is also held by billing name " + Quoted(NameOf(first)));
    }
  }

  void CheckAmounts(int ageingRecordNo) {
    const std::uint16_t fields = nonFiniteFields_[static_cast<std::size_t>(ageingRecordNo)];
    for (int fieldNo = 1; fieldNo <= kAgeingFieldCount; ++fieldNo) {
      if ((fields & (1U << (fieldNo - 1))) == 0) continue;
      Add(ageingName_, ageingRecordNo, "field " + std::to_string(fieldNo) + " holds no finite amount");
    }
  }

  void CheckSummaryRecordNos(long recordNo, std::string_view record) {
    if (!files_.summary) return;
    const long summaryRecords = files_.summary->RecordCount(kSummaryRecordLength);
    for (int period = 1; period <= 4; ++period) {
      const int summaryRecordNo = KeyNumber(record, SummaryRecordNoField(period));
      if (summaryRecordNo < 2 || summaryRecordNo <= summaryRecords) continue;
      Add(keyName_, recordNo,
          "summary record " + std::to_string(summaryRecordNo) + " of period " + std::to_string(period) +
              " lies beyond the end of the summary file");
    }
  }

  const ClientFileSources& files_;
  const bool openInModule_;
  CheckReport& report_;
  const std::string keyName_;
  const std::string addressName_;
  const std::string summaryName_;
  const std::string ageingName_;

  int addressTop_ = 0;
  long addressRecords_ = 0;
  std::vector<char> removedAddress_;  // by address record number: 1 when marked removed

  std::optional<AgeingHeaderFields> ageingHeader_;
  long ageingRecords_ = 0;
  std::vector<std::uint16_t> nonFiniteFields_;  // by ageing record number

  bool sorted_ = false;
  int liveNames_ = 0;
  int ageingHolders_ = 0;
  long previousLive_ = 0;                                   // the live key record read last
  std::vector<std::array<char, kBillingNameWidth>> names_;  // of key records 2..
  std::vector<int> ageingRecordNos_;                        // of key records 2..
  FirstHolders nameHolders_;
  FirstHolders ageingRecordHolders_;
};

}  // namespace

std::string FormatFinding(const Finding& finding) {
  if (finding.recordNo == 0) return finding.file + ": " + finding.problem;
  return finding.file + " record " + std::to_string(finding.recordNo) + ": " + finding.problem;
}

CheckReport CheckClientFiles(const ClientFileSources& files) {
  CheckReport report;
  Checker(files, false, report).Run();
  return report;
}

CheckReport CheckClientFiles(const ClientFileBytes& files) { return CheckClientFiles(files.Sources()); }

namespace {

// The check of one steady view: its work files and its four files.
CheckReport CheckView(const BillingCodeView& view) {
  CheckReport report;
  report.openInModule = view.openInModule;
  for (const Leftover& leftover : kLeftovers) {
    const std::string name = view.files.dataDrive + ":" + std::string(leftover.name);
    if (std::find(view.workFiles.begin(), view.workFiles.end(), name) == view.workFiles.end()) continue;
    if (view.openInModule && !leftover.inProgress.empty()) {
      report.inProgress.push_back({name, 0, std::string(leftover.inProgress)});
    } else {
      report.findings.push_back({name, 0, std::string(leftover.problem)});
    }
  }
  Checker(view.files.Sources(), view.openInModule, report).Run();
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
    report.unreadable = std::string(error.what()) + " (" + DosErrorReason(error.Number()) + ")";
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
