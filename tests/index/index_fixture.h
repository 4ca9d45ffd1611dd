#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/key_file.h"
#include "records/name_index.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {

inline const std::string kZone(14, ' ');
inline const std::string kRemoved(kRemovalMarker);

// Index entries as (name, key record number); names are padded to 12 here.
using Entries = std::vector<std::pair<std::string, int>>;

inline void SetIndex(NameIndex& index, const Entries& entries) {
  index.indexSize = static_cast<int>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    index[static_cast<int>(i) + 1] = {Padded(entries[i].first, 12), entries[i].second};
  }
}

inline Entries GetIndex(const NameIndex& index) {
  Entries entries;
  for (int position = 1; position <= index.indexSize; ++position) {
    entries.emplace_back(index[position].indexName, index[position].indexRecordNo);
  }
  return entries;
}

inline Entries Padded12(Entries entries) {
  for (auto& entry : entries) entry.first = Padded(entry.first, 12);
  return entries;
}

// Record n of a file's bytes (empty when the file is shorter).
inline std::string RecordOf(const std::string& bytes, std::size_t length, int recordNo) {
  const std::size_t start = length * static_cast<std::size_t>(recordNo - 1);
  if (start >= bytes.size()) return {};
  return bytes.substr(start, length);
}

// Puts the module on billing code ACME of drive B and opens its key file.
inline void OpenAcmeKeyFile(Harness& harness) {
  harness.module.clientFiles.dataDrive = "B";
  harness.module.clientFiles.billingCodeName = "ACME";
  OpenKeyFile(harness.module.clientFiles);
}

}  // namespace custaddr::test
