#pragma once

#include <string>
#include <string_view>

#include "ageing/ageing_file.h"
#include "records/key_file.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {

inline const std::string kZone(14, ' ');

// Ageing header: the three number texts in 8-byte fields, then fields 4..12.
inline std::string AgeingHeader(std::string_view lastUsedRecord, std::string_view inUseCount,
                                std::string_view currentPeriod,
                                std::string_view rest = std::string(72, '\0')) {
  return Padded(lastUsedRecord, 8) + Padded(inUseCount, 8) + Padded(currentPeriod, 8) + Padded(rest, 72);
}

// A client record that shows where it came from; the copy moves bytes, not amounts.
inline std::string OldRecord(int recordNo) { return Padded("OLD RECORD " + std::to_string(recordNo), 96); }

// Record n of a file's bytes (empty when the file is shorter).
inline std::string RecordOf(const std::string& bytes, std::size_t length, int recordNo) {
  const std::size_t start = length * static_cast<std::size_t>(recordNo - 1);
  if (start >= bytes.size()) return {};
  return bytes.substr(start, length);
}

// Key file of ACME: its header and one key record per ageing record number.
inline std::string KeyFileBytes(std::initializer_list<int> ageingRecordNos) {
  const int top = static_cast<int>(ageingRecordNos.size()) + 1;
  std::string bytes = KeyHeaderBytes(" " + std::to_string(top), top, "S ");
  int recordNo = 2;
  for (const int ageingRecordNo : ageingRecordNos) {
    bytes += KeyRecordBytes("CLIENT" + std::to_string(recordNo), recordNo, ageingRecordNo);
    ++recordNo;
  }
  return bytes;
}

// Puts the module on billing code ACME of drive B and opens its key file as
// the start-up does before the ageing file.
inline void OpenAcmeKeyFile(Harness& harness) {
  harness.module.clientFiles.dataDrive = "B";
  harness.module.clientFiles.billingCodeName = "ACME";
  OpenKeyFile(harness.module.clientFiles);
  ReadKeyHeader(harness.module.clientFiles);
}

// The ageing file on handle 4 as it is, without the checks of OpenAgeingFile.
inline void OpenAcmeAgeingFileAsItIs(Harness& harness) {
  harness.files.OpenRecordFile(handle::kAgeing, "B:ACME.AGE", kAgeingRecordLength);
  DefineAgeingFields(harness.module.clientFiles, handle::kAgeing);
}

}  // namespace custaddr::test
