#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/drive_map.h"
#include "run/module.h"

namespace custaddr {

// The raw bytes of a billing code's four client files, read once and never
// written, for the tools that check and export them outside the module.
struct ClientFileBytes {
  std::string dataDrive;
  std::string billingCodeName;
  std::string address;
  std::string key;
  // The module creates these two when they are missing, so their absence is a
  // finding, not a reason to give up.
  std::optional<std::string> summary;
  std::optional<std::string> ageing;

  // dataDrive ":" billingCodeName followed by an extension such as ".KEY".
  std::string ClientFile(std::string_view extension) const;
};

// Reads the four files; a missing address or key file, or any file that
// cannot be read, fails with its DOS error.
ClientFileBytes ReadClientFileBytes(const DriveMap& drives, std::string_view dataDrive,
                                    std::string_view billingCodeName);

// The data drive named on line 1 of DISKDRVE in the current folder, as the
// module reads it; 53 when DISKDRVE is missing, 62 when it is empty.
std::string ReadDataDrive(const DriveMap& drives);

// The reason a DOS error number gives, in words, for a message on standard error.
std::string DosErrorReason(int number);

// Record n of a file of fixed-length records (counted from 1), zero bytes
// where the file ends before it, as the module's record reads give it. A
// whole record is a view into the file; only a partial or missing one is copied.
class RecordBytes {
 public:
  RecordBytes(std::string_view file, std::size_t recordLength, long recordNo);
  RecordBytes(const RecordBytes&) = delete;
  RecordBytes& operator=(const RecordBytes&) = delete;
  std::string_view view() const { return view_; }
  operator std::string_view() const { return view_; }  // NOLINT(google-explicit-constructor)

 private:
  std::string filled_;
  std::string_view view_;
};
inline RecordBytes RecordOf(std::string_view file, std::size_t recordLength, long recordNo) {
  return {file, recordLength, recordNo};
}
// How many records the file holds, a partial last one included.
long RecordCountOf(std::string_view file, std::size_t recordLength);

// A key record read through the key file's field layout.
struct KeyRecordFields {
  std::string billingName;  // 12 bytes as stored
  int addressRecordNo = 0;
  std::array<int, 4> summaryRecordNo{};
  std::string reLine;  // 32 bytes as stored
  int ageingRecordNo = 0;
  std::string rateVersion;  // 1 byte
};
KeyRecordFields ParseKeyRecord(std::string_view record);

struct KeyHeaderFields {
  int recordsInUse = 0;
  int topRecord = 0;
  char sortFlag = 0;
};
KeyHeaderFields ParseKeyHeader(std::string_view record);

struct AddressFields {
  std::string name;                  // 28 bytes as stored
  std::array<std::string, 4> lines;  // 25 bytes each as stored
};
AddressFields ParseAddressRecord(std::string_view record);

struct AddressHeaderFields {
  int topRecord = 0;
  int addressCount = 0;
};
AddressHeaderFields ParseAddressHeader(std::string_view record);

struct AgeingHeaderFields {
  int lastUsedRecord = 0;
  int inUseCount = 0;
  int currentPeriod = 0;
};
AgeingHeaderFields ParseAgeingHeader(std::string_view record);
// Field f (1..12) of an ageing client record as an amount.
double AgeingAmount(std::string_view record, int fieldNo);

// The amounts of ageing record `ageingRecordNo` for `period` (a period
// outside 1..4 counts as 1); a client without an ageing record (below 3) has 0.
PeriodAmounts ReadClientAmounts(std::string_view ageingFile, int ageingRecordNo, int period);

// The text without its trailing blanks.
std::string_view TrimTrailingBlanks(std::string_view text);

}  // namespace custaddr
