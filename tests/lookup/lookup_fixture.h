#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "files/encoding.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/summary_file.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {

inline const std::string kZone(14, ' ');
inline const std::string kMarker(kRemovalMarker);

// Billing code ACME with these billing names: name i (from 0) has key record
// i + 2, its own address record i + 2 whose name line is the billing name and
// " LTD", and ageing record i + 3, all amounts 0. Tests change single fields
// on disk before the run with the helpers below.
class Acme {
 public:
  Acme(Harness& harness, std::initializer_list<std::string_view> names, std::string_view sortFlag = "S ")
      : harness_(harness) {
    WriteBillingCode(harness, "ACME", names, sortFlag);
  }

  // A 16-bit field of key record n, at the offset of that field in the layout.
  void SetKeyNumber(int recordNo, int fieldNo, int value) const {
    Patch("ACME.KEY", kKeyRecordLength, recordNo, kKeyLayout[fieldNo - 1].offset, EncodeInt16(value));
  }
  void SetKeyText(int recordNo, int fieldNo, std::string_view text) const {
    const FieldLayout& field = kKeyLayout[fieldNo - 1];
    Patch("ACME.KEY", kKeyRecordLength, recordNo, field.offset, Padded(text, field.width));
  }
  // One 8-byte field of an ageing record.
  void SetAgeingDouble(int recordNo, int fieldNo, double value) const {
    Patch("ACME.AGE", 96, recordNo, 8 * static_cast<std::size_t>(fieldNo - 1), EncodeDouble(value));
  }
  void SetAgeingText(int recordNo, int fieldNo, std::string_view text) const {
    Patch("ACME.AGE", 96, recordNo, 8 * static_cast<std::size_t>(fieldNo - 1), Padded(text, 8));
  }
  // A summary file of `count` records, each filled with its own record number's byte.
  void WriteSummaries(int count) const {
    std::string bytes;
    for (int recordNo = 1; recordNo <= count; ++recordNo)
      bytes += std::string(kSummaryRecordLength, static_cast<char>(recordNo));
    harness_.folder.Write("ACME.SUM", bytes);
  }

  std::string KeyRecord(int recordNo) const { return Record("ACME.KEY", kKeyRecordLength, recordNo); }
  std::string AddressRecord(int recordNo) const { return Record("ACME.ADD", kAddressRecordLength, recordNo); }
  std::string AgeingRecord(int recordNo) const { return Record("ACME.AGE", 96, recordNo); }
  std::string SummaryRecord(int recordNo) const { return Record("ACME.SUM", kSummaryRecordLength, recordNo); }
  int KeyNumber(int recordNo, int fieldNo) const {
    return DecodeInt16(KeyRecord(recordNo).substr(kKeyLayout[fieldNo - 1].offset, 2));
  }
  double AgeingDouble(int recordNo, int fieldNo) const {
    return DecodeDouble(AgeingRecord(recordNo).substr(8 * static_cast<std::size_t>(fieldNo - 1), 8));
  }

 private:
  void Patch(std::string_view file, std::size_t length, int recordNo, std::size_t offset,
             std::string_view bytes) const {
    std::string all = harness_.folder.Read(file);
    const std::size_t at = length * static_cast<std::size_t>(recordNo - 1) + offset;
    if (all.size() < at + bytes.size()) all.resize(length * static_cast<std::size_t>(recordNo), '\0');
    all.replace(at, bytes.size(), bytes);
    harness_.folder.Write(file, all);
  }
  std::string Record(std::string_view file, std::size_t length, int recordNo) const {
    const std::string all = harness_.folder.Read(file);
    const std::size_t at = length * static_cast<std::size_t>(recordNo - 1);
    if (at >= all.size()) return {};
    return all.substr(at, length);
  }

  Harness& harness_;
};

// The opening of ACME from the opening screen and the module menu's L.
inline constexpr std::string_view kOpenAcmeAndLookUp = "\rACME\rL";

// The label of entry line n and its value, as the entry screen writes it from column 1.
inline std::string EntryLine(std::string_view label, std::string_view value) {
  return std::string(label) + std::string(value);
}

// The billing name on line 6 of the entry screen, trimmed; empty when none is shown.
inline std::string ShownBillingName(Harness& harness) {
  const int row = harness.FindRow("  Billing Name  6) ");
  if (row == 0) return {};
  std::string name = harness.screen().TextAt(row, 20, 12);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

}  // namespace custaddr::test
