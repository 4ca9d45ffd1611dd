#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "files/encoding.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {

inline const std::string kZone(14, ' ');
inline const std::string kShade12(12, '\xB0');

// ACME with these billing names (key records 2.., address records 2..,
// ageing records 3..), opened from the opening screen; A starts adding.
inline void StartAdding(Harness& harness, std::initializer_list<std::string_view> names) {
  WriteBillingCode(harness, "ACME", names);
  harness.Keys("\rACME\ra");
}

// Record n (from 1) of a record file in the folder.
inline std::string RecordOf(const Harness& harness, std::string_view file, std::size_t length, int recordNo) {
  const std::string bytes = harness.folder.Read(file);
  const std::size_t offset = static_cast<std::size_t>(recordNo - 1) * length;
  if (offset >= bytes.size()) return {};
  return bytes.substr(offset, length);
}
inline std::string KeyRecordOf(const Harness& harness, int recordNo) {
  return RecordOf(harness, "ACME.KEY", 57, recordNo);
}
inline std::string AddressRecordOf(const Harness& harness, int recordNo) {
  return RecordOf(harness, "ACME.ADD", 128, recordNo);
}
inline std::string AgeingRecordOf(const Harness& harness, int recordNo) {
  return RecordOf(harness, "ACME.AGE", 96, recordNo);
}

// A key record as the adding dialogue writes it: summary record numbers 0.
inline std::string NewKeyRecordBytes(std::string_view billingName, int addressRecordNo,
                                     std::string_view reLine, int ageingRecordNo,
                                     std::string_view rateVersion) {
  return Padded(billingName, 12) + Int16(addressRecordNo) + Int16(0) + Int16(0) + Int16(0) + Int16(0) +
         Padded(reLine, 32) + Int16(ageingRecordNo) + std::string(rateVersion);
}

inline std::string AddressBytes(std::string_view name, std::string_view line1 = "",
                                std::string_view line2 = "", std::string_view line3 = "",
                                std::string_view line4 = "") {
  return Padded(name, 28) + Padded(line1, 25) + Padded(line2, 25) + Padded(line3, 25) + Padded(line4, 25);
}

// A client's ageing record with only the start balance of one period set.
inline std::string OpeningBalanceRecord(int period, double balance) {
  std::string record(96, '\0');
  record.replace(static_cast<std::size_t>(period - 1) * 8, 8, EncodeDouble(balance));
  return record;
}

// Name number n, in name order by n.
inline std::string ClientName(int n) {
  std::string digits = std::to_string(n);
  digits.insert(0, 4 - std::min<std::size_t>(digits.size(), 4), '0');
  std::string name = "CLIENT";
  name += digits;
  return Padded(name, 12);
}

// ACME with `count` billing names CLIENT0001.. in key records 2.., all
// sharing address record 2, no ageing records of their own.
inline void WriteManyNames(Harness& harness, int count) {
  WriteBillingCode(harness, "ACME", {"CLIENT0001"});
  std::string key = KeyHeaderBytes(" " + std::to_string(count + 1), count + 1, "S ");
  for (int n = 1; n <= count; ++n) key += KeyRecordBytes(ClientName(n), 2, 3);
  harness.folder.Write("ACME.KEY", key);
}

}  // namespace custaddr::test
