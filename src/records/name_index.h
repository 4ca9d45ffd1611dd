#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/billing_name.h"

namespace custaddr {

// The sort marks of the key header's sortFlag and of the index's sort state.
inline constexpr char kSortedMark = 'S';
inline constexpr char kUnsortedMark = 'U';

// A billing name as the index holds it: exactly 12 CP437 bytes, so an entry is
// a small value that sorts and moves without touching the heap. A shorter text
// is padded with blanks and a longer one cut, as a key record's field takes it.
// Reads as a std::string_view; compares by character code (0..255).
class IndexName {
 public:
  IndexName() { bytes_.fill(' '); }
  IndexName(std::string_view text) {  // NOLINT(google-explicit-constructor): names are texts
    bytes_.fill(' ');
    const std::size_t length = std::min(text.size(), bytes_.size());
    std::copy_n(text.data(), length, bytes_.begin());
  }
  IndexName(const std::string& text) : IndexName(std::string_view(text)) {}  // NOLINT
  IndexName(const char* text) : IndexName(std::string_view(text)) {}         // NOLINT

  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  operator std::string() const { return str(); }        // NOLINT(google-explicit-constructor)
  std::string str() const { return std::string(view()); }

  friend bool operator==(const IndexName& left, const IndexName& right) {
    return left.bytes_ == right.bytes_;
  }
  friend bool operator==(const IndexName& name, std::string_view text) { return name.view() == text; }
  friend bool operator==(const IndexName& name, const std::string& text) { return name.view() == text; }
  friend bool operator==(const IndexName& name, const char* text) { return name.view() == text; }
  // memcmp compares as unsigned char, so "|" (124) sorts before "~" and the upper half.
  friend std::strong_ordering operator<=>(const IndexName& left, const IndexName& right) {
    return std::memcmp(left.bytes_.data(), right.bytes_.data(), left.bytes_.size()) <=> 0;
  }
  friend std::string operator+(const std::string& text, const IndexName& name) { return text + name.str(); }
  friend std::string operator+(const IndexName& name, const std::string& text) { return name.str() + text; }
  friend std::ostream& operator<<(std::ostream& out, const IndexName& name) { return out << name.view(); }

 private:
  std::array<char, kBillingNameWidth> bytes_;
};

struct NameIndexEntry {
  IndexName indexName;    // 12 characters as stored, or the removal marker
  int indexRecordNo = 0;  // key record number; 0 for an entry removed in this run
  bool operator==(const NameIndexEntry&) const = default;
};

// The billing names in memory. Positions 1..indexSize are in use; position 0 never is.
struct NameIndex {
  // Adding stops at 999 names; a key file written elsewhere may bring one more.
  static constexpr int kAddingLimit = 999;
  static constexpr int kLastPosition = kAddingLimit + 1;

  // Positions 0..kLastPosition.
  std::vector<NameIndexEntry> entries = std::vector<NameIndexEntry>(kLastPosition + 1);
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
