#include "tools/consistency_checker.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "ageing/ageing_compaction.h"
#include "ageing/ageing_file.h"
#include "console/cp437.h"
#include "console/dos_error.h"
#include "files/file_system.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/summary_file.h"
#include "run/name_index.h"

namespace custaddr {

namespace {

// Files that exist on the data drive only while a rewrite or a compaction
// runs. Any of them found at rest means one was cut off; the message says
// where the data stands. New forms of unfinished work (a journal, a marker)
// belong in this table.
struct Leftover {
  std::string_view name;
  std::string_view problem;
};
constexpr Leftover kLeftovers[] = {
    {"TMPFLE", "the key-file rewrite was left unfinished: its temporary file is still there"},
    {"ABABAB", "the key-file rewrite was left unfinished: its backup of the old key file is still there"},
    {"NEWAGEXX.AGE", "the ageing file compaction was left unfinished: its new file is still there"},
    {"ABBCCDD",
     "the ageing file compaction was left unfinished: its backup of the old ageing file is still there"},
};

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

class Checker {
 public:
  explicit Checker(const ClientFileBytes& files, CheckReport& report)
      : files_(files),
        report_(report),
        keyName_(files.ClientFile(".KEY")),
        addressName_(files.ClientFile(".ADD")),
        summaryName_(files.ClientFile(".SUM")),
        ageingName_(files.ClientFile(".AGE")) {
    nameRecords_.reserve(kMaxKeyTopRecord);
    ageingRecordHolders_.reserve(kMaxKeyTopRecord);
  }

  void Run() {
    CheckWholeRecords(keyName_, files_.key, kKeyRecordLength);
    CheckWholeRecords(addressName_, files_.address, kAddressRecordLength);
    CheckAddressHeader();
    CheckSummaryFile();
    CheckAgeingHeader();
    CheckKeyFile();
    CheckAgeingCounts();
  }

 private:
  void Add(const std::string& file, long recordNo, std::string problem) {
    report_.findings.push_back({file, recordNo, std::move(problem)});
  }

  void CheckWholeRecords(const std::string& file, std::string_view bytes, std::size_t length) {
    const std::size_t tail = bytes.size() % length;
    if (tail == 0) return;
    Add(file, RecordCountOf(bytes, length),
        "the file ends inside this record (" + std::to_string(tail) + " of its " + std::to_string(length) +
            " bytes)");
  }

  // Address file ------------------------------------------------------------

  void CheckAddressHeader() {
    const AddressHeaderFields header = ParseAddressHeader(RecordOf(files_.address, kAddressRecordLength, 1));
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
    const long lastPresent = std::min<long>(
        {header.topRecord, kLastAddressRecord, RecordCountOf(files_.address, kAddressRecordLength)});
    long removed = 0;
    for (long recordNo = kFirstAddressRecord; recordNo <= lastPresent; ++recordNo) {
      if (IsRemovedAddress(RecordOf(files_.address, kAddressRecordLength, recordNo))) ++removed;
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

  void CheckAgeingHeader() {
    if (!files_.ageing) {
      Add(ageingName_, 0,
          "the file is missing: the next opening creates it and clears every client's figures");
      return;
    }
    CheckWholeRecords(ageingName_, *files_.ageing, kAgeingRecordLength);
    const RecordBytes headerBytes = RecordOf(*files_.ageing, kAgeingRecordLength, 1);
    if (HeaderMarksUnfinishedCompaction(headerBytes)) {
      // The key records may still hold the numbers of the old file: the
      // checks of their ageing record numbers would only repeat that.
      Add(ageingName_, 1,
          "compaction left unfinished: the key records are still to get the numbers of their copies, "
          "which the next opening gives them");
      return;
    }
    ageingHeader_ = ParseAgeingHeader(headerBytes);
    const AgeingHeaderFields& header = *ageingHeader_;
    if (header.lastUsedRecord < kFirstClientAgeingRecord) {
      Add(ageingName_, 1,
          "header lastUsedRecord " + std::to_string(header.lastUsedRecord) +
              " is below 3: the next opening rebuilds the file and clears every client's figures");
      ageingHeader_.reset();
      return;
    }
    if (header.currentPeriod < 1 || header.currentPeriod > 4) {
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
    CheckNextAgeingRecordIsEmpty(header.lastUsedRecord + 1L);
  }

  // A hand-out zeroes the record after the one it gives, so the next client
  // starts from nothing; figures there would become the next client's.
  void CheckNextAgeingRecordIsEmpty(long recordNo) {
    if (recordNo > RecordCountOf(*files_.ageing, kAgeingRecordLength)) return;
    if (IsZeroRecord(RecordOf(*files_.ageing, kAgeingRecordLength, recordNo))) return;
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
    const KeyHeaderFields header = ParseKeyHeader(RecordOf(files_.key, kKeyRecordLength, 1));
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
    const long recordCount = RecordCountOf(files_.key, kKeyRecordLength);
    if (header.topRecord > recordCount) {
      Add(keyName_, 1,
          "header topRecord " + std::to_string(header.topRecord) +
              ", but the file holds records only up to " + std::to_string(recordCount));
    }
    sorted_ = header.sortFlag == 'S';
    const long last = std::min<long>(header.topRecord, recordCount);
    for (long recordNo = 2; recordNo <= last; ++recordNo) {
      CheckKeyRecord(recordNo, ParseKeyRecord(RecordOf(files_.key, kKeyRecordLength, recordNo)));
    }
    report_.billingNames = liveNames_;
    if (header.recordsInUse != liveNames_ + 1) {
      Add(keyName_, 1,
          "header recordsInUse " + std::to_string(header.recordsInUse) + ", but " +
              std::to_string(liveNames_) + " billing names are in use (" + std::to_string(liveNames_ + 1) +
              " expected)");
    }
  }

  void CheckKeyRecord(long recordNo, const KeyRecordFields& record) {
    if (record.billingName == kRemovalMarker) {
      if (sorted_) Add(keyName_, recordNo, "a removed billing name under the header's sorted mark");
      return;
    }
    ++liveNames_;
    CheckBillingName(recordNo, record.billingName);
    CheckAddressRecordNo(recordNo, record.addressRecordNo);
    CheckAgeingRecordNo(recordNo, record);
    CheckSummaryRecordNos(recordNo, record);
  }

  void CheckBillingName(long recordNo, const std::string& name) {
    if (!IsStoredBillingName(name)) {
      Add(keyName_, recordNo,
          "billing name " + Quoted(name) +
              " is not a stored billing name (no blanks before its end, no "
              "control characters or small letters)");
    }
    if (const auto [it, inserted] = nameRecords_.emplace(name, recordNo); !inserted) {
      Add(keyName_, recordNo,
          "billing name " + Quoted(name) + " is also in record " + std::to_string(it->second));
    }
    if (sorted_ && previousName_ && Before(name, *previousName_)) {
      Add(keyName_, recordNo,
          "billing name " + Quoted(name) +
              " is out of name order under the header's sorted mark (it follows " + Quoted(*previousName_) +
              ")");
    }
    previousName_ = name;
  }

  void CheckAddressRecordNo(long recordNo, int addressRecordNo) {
    // Built only for a finding: the check of a clean file makes no text.
    const auto number = [addressRecordNo] { return "address record " + std::to_string(addressRecordNo); };
    if (addressRecordNo < kFirstAddressRecord || addressRecordNo > kLastAddressRecord) {
      Add(keyName_, recordNo, number() + " is outside 2..10000: the entry is damaged");
      return;
    }
    if (addressRecordNo > addressTop_) {
      Add(keyName_, recordNo,
          number() + " has not been handed out (the address file's topRecord is " +
              std::to_string(addressTop_) + ")");
      return;
    }
    if (addressRecordNo > RecordCountOf(files_.address, kAddressRecordLength)) {
      Add(keyName_, recordNo, number() + " lies beyond the end of the address file");
      return;
    }
    if (IsRemovedAddress(RecordOf(files_.address, kAddressRecordLength, addressRecordNo))) {
      Add(keyName_, recordNo, number() + " is marked removed");
    }
  }

  void CheckAgeingRecordNo(long recordNo, const KeyRecordFields& record) {
    const int ageingRecordNo = record.ageingRecordNo;
    if (ageingRecordNo < kFirstClientAgeingRecord || !ageingHeader_) return;
    ++ageingHolders_;
    const auto number = [ageingRecordNo] { return "ageing record " + std::to_string(ageingRecordNo); };
    if (ageingRecordNo > ageingHeader_->lastUsedRecord) {
      Add(keyName_, recordNo,
          number() + " has not been handed out (lastUsedRecord " +
              std::to_string(ageingHeader_->lastUsedRecord) +
              "): a client added later would be given it too");
    } else if (ageingRecordNo > RecordCountOf(*files_.ageing, kAgeingRecordLength)) {
      Add(keyName_, recordNo, number() + " lies beyond the end of the ageing file");
    } else {
      CheckAmounts(ageingRecordNo);
    }
    if (const auto [it, inserted] = ageingRecordHolders_.emplace(ageingRecordNo, record.billingName);
        !inserted) {
      Add(keyName_, recordNo, number() + " is also held by billing name " + Quoted(it->second));
    }
  }

  void CheckAmounts(int ageingRecordNo) {
    const RecordBytes record = RecordOf(*files_.ageing, kAgeingRecordLength, ageingRecordNo);
    for (int fieldNo = 1; fieldNo <= kAgeingFieldCount; ++fieldNo) {
      if (std::isfinite(AgeingAmount(record, fieldNo))) continue;
      Add(ageingName_, ageingRecordNo, "field " + std::to_string(fieldNo) + " holds no finite amount");
    }
  }

  void CheckSummaryRecordNos(long recordNo, const KeyRecordFields& record) {
    if (!files_.summary) return;
    const long summaryRecords = RecordCountOf(*files_.summary, kSummaryRecordLength);
    for (std::size_t period = 0; period < record.summaryRecordNo.size(); ++period) {
      const int summaryRecordNo = record.summaryRecordNo[period];
      if (summaryRecordNo < 2 || summaryRecordNo <= summaryRecords) continue;
      Add(keyName_, recordNo,
          "summary record " + std::to_string(summaryRecordNo) + " of period " + std::to_string(period + 1) +
              " lies beyond the end of the summary file");
    }
  }

  const ClientFileBytes& files_;
  CheckReport& report_;
  const std::string keyName_;
  const std::string addressName_;
  const std::string summaryName_;
  const std::string ageingName_;

  int addressTop_ = 0;
  std::optional<AgeingHeaderFields> ageingHeader_;
  bool sorted_ = false;
  int liveNames_ = 0;
  int ageingHolders_ = 0;
  std::optional<std::string> previousName_;
  std::unordered_map<std::string, long> nameRecords_;
  std::unordered_map<int, std::string> ageingRecordHolders_;
};

}  // namespace

std::string FormatFinding(const Finding& finding) {
  if (finding.recordNo == 0) return finding.file + ": " + finding.problem;
  return finding.file + " record " + std::to_string(finding.recordNo) + ": " + finding.problem;
}

CheckReport CheckClientFiles(const ClientFileBytes& files) {
  CheckReport report;
  Checker(files, report).Run();
  return report;
}

std::vector<Finding> FindUnfinishedWork(const DriveMap& drives, std::string_view dataDrive) {
  std::vector<Finding> findings;
  for (const Leftover& leftover : kLeftovers) {
    const std::string name = std::string(dataDrive) + ":" + std::string(leftover.name);
    if (FileExists(drives, name)) findings.push_back({name, 0, std::string(leftover.problem)});
  }
  return findings;
}

CheckReport CheckBillingCode(const DriveMap& drives, std::string_view dataDrive,
                             std::string_view billingCodeName) {
  CheckReport report;
  std::vector<Finding> unfinished;
  try {
    unfinished = FindUnfinishedWork(drives, dataDrive);
    report = CheckClientFiles(ReadClientFileBytes(drives, dataDrive, billingCodeName));
  } catch (const DosError& error) {
    report.unreadable = std::string(error.what()) + " (" + DosErrorReason(error.Number()) + ")";
  }
  report.findings.insert(report.findings.begin(), unfinished.begin(), unfinished.end());
  return report;
}

}  // namespace custaddr
