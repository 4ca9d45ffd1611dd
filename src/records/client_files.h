#pragma once

#include <string>
#include <string_view>

#include "files/file_table.h"
#include "records/name_index.h"

namespace custaddr {

// File handles of the client files and their temporary companions.
namespace handle {
inline constexpr int kAddress = 1;  // also the configuration file and the existence tests
inline constexpr int kKey = 2;
inline constexpr int kTemporaryKey = 3;
inline constexpr int kAgeing = 4;
inline constexpr int kTemporaryAgeing = 6;
inline constexpr int kSummary = 8;
}  // namespace handle

// What the key header says, as last read or written by this run.
struct KeyFileState {
  int recordsInUse = 0;
  int topRecord = 0;
};

// The billing periods are 1..4; a currentPeriod outside them is taken as period 1.
inline constexpr int kPeriodCount = 4;
constexpr bool IsValidPeriod(int period) { return period >= 1 && period <= kPeriodCount; }
constexpr int PeriodInForce(int period) { return IsValidPeriod(period) ? period : 1; }

// The ageing header values kept in memory while the ageing file is open.
struct AgeingState {
  int lastUsedRecord = 0;
  int inUseCount = 0;
  int currentPeriod = 1;
};

// The client files of one billing code name on one drive: the file table,
// whose buffer per handle holds the record last read or written there, the
// header values in memory and the name index. The module holds one; a
// program that works on the files alone needs nothing more.
struct ClientFiles {
  explicit ClientFiles(FileTable& table) : files(table) {}

  FileTable& files;
  std::string dataDrive;
  std::string billingCodeName;
  KeyFileState key;
  AgeingState ageing;
  NameIndex nameIndex;

  // dataDrive ":" followed by the rest of a file name.
  std::string DataFile(std::string_view rest) const { return dataDrive + ":" + std::string(rest); }
  // dataDrive ":" billingCodeName followed by an extension such as ".KEY".
  std::string ClientFile(std::string_view extension) const {
    return DataFile(billingCodeName + std::string(extension));
  }
};

}  // namespace custaddr
