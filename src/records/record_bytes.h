#pragma once

#include <array>
#include <span>
#include <string_view>

#include "records/address_file.h"
#include "records/key_file.h"
#include "records/record_layout.h"

namespace custaddr {

// The fields of one record of the key or address file decoded from its bytes
// through kKeyLayout and kAddressLayout, for a reader that holds a file's
// bytes rather than a handle's buffer. Each takes a whole record (padded with
// zero bytes where a file ends inside it); texts are views of its bytes.

// Field fieldNo (from 1) of a record laid out as `layout` says.
inline std::string_view FieldOf(std::string_view record, std::span<const FieldLayout> layout, int fieldNo) {
  const FieldLayout& field = layout[static_cast<std::size_t>(fieldNo - 1)];
  return record.substr(field.offset, field.width);
}

// A header counter's number text rounded to a whole number. It agrees with
// DecodeCounter for every counter in the 16-bit range; one beyond it reads
// as the number its text gives, so a finding can name it.
int HeaderNumber(std::string_view numberText);

struct KeyHeaderFields {
  int recordsInUse = 0;
  int topRecord = 0;
  char sortFlag = 0;
};
KeyHeaderFields DecodeKeyHeader(std::string_view record);

struct KeyRecordFields {
  std::string_view billingName;  // 12 bytes as stored
  int addressRecordNo = 0;
  std::array<int, 4> summaryRecordNos{};  // of periods 1..4
  std::string_view reLine;
  int ageingRecordNo = 0;
  std::string_view rateVersion;
};
KeyRecordFields DecodeKeyRecord(std::string_view record);

struct AddressHeaderFields {
  int topRecord = 0;
  int addressCount = 0;
};
AddressHeaderFields DecodeAddressHeader(std::string_view record);

struct AddressRecordFields {
  std::string_view name;
  std::array<std::string_view, 4> lines;
};
AddressRecordFields DecodeAddressRecord(std::string_view record);

}  // namespace custaddr
