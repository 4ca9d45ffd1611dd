#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace custaddr {

// Marks a removed billing name in its key record and index entry, and a
// removed address record at the start of its name line.
inline constexpr std::string_view kRemovalMarker = "||||||||.|||";
inline constexpr int kBillingNameWidth = 12;

// The sort marks of the key header's sortFlag and of the index's sort state.
inline constexpr char kSortedMark = 'S';
inline constexpr char kUnsortedMark = 'U';

struct NameIndexEntry {
  std::string indexName;  // 12 characters as stored, or the removal marker
  int indexRecordNo = 0;  // key record number; 0 for an entry removed in this run
  bool operator==(const NameIndexEntry&) const = default;
};

// The billing names in memory. Positions 1..indexSize are in use; position 0 never is.
struct NameIndex {
  static constexpr int kCapacity = 999;

  std::vector<NameIndexEntry> entries = std::vector<NameIndexEntry>(kCapacity + 2);
  int indexSize = 0;
  // A sort mark as the key header's sort flag was read; 0 before any key file was opened.
  char indexSortState = 0;

  bool Unsorted() const { return indexSortState == kUnsortedMark; }

  NameIndexEntry& operator[](int position) { return entries.at(static_cast<std::size_t>(position)); }
  const NameIndexEntry& operator[](int position) const {
    return entries.at(static_cast<std::size_t>(position));
  }
};

}  // namespace custaddr
