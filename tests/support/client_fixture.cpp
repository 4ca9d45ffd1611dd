#include "support/client_fixture.h"

#include <cstdio>

namespace custaddr::test {

std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

std::string Int16(int value) {
  const auto bits = static_cast<unsigned>(value) & 0xFFFFU;
  return {static_cast<char>(bits & 0xFFU), static_cast<char>(bits >> 8U)};
}

std::string KeyHeaderBytes(std::string_view recordsInUse, int topRecord, std::string_view sortFlag,
                           std::string_view okMark) {
  return Padded(recordsInUse, 12) + Int16(topRecord) + Padded(sortFlag, 2) + Int16(0) + Int16(0) +
         std::string(okMark) + std::string(1, '\0') + std::string(31, ' ') + Int16(0) + " ";
}

std::string NumberedClientName(int n) {
  char name[13];
  std::snprintf(name, sizeof name, "CLIENT%04d", n);
  return Padded(name, 12);
}

std::string KeyRecordBytes(std::string_view billingName, int addressRecordNo, int ageingRecordNo) {
  return Padded(billingName, 12) + Int16(addressRecordNo) + Int16(0) + Int16(0) + Int16(0) + Int16(0) +
         Padded("RE LINE", 32) + Int16(ageingRecordNo) + "1";
}

std::string AddressHeaderBytes(std::string_view topRecord, std::string_view addressCount) {
  return Padded(topRecord, 28) + Padded(addressCount, 25) + Padded(" 0", 25) + Padded(" 0", 25) +
         Padded(" 0", 25);
}

std::string AddressRecordBytes(std::string_view name) {
  return Padded(name, 28) + Padded("1 MAIN STREET", 25) + Padded("SPRINGFIELD", 25) + Padded("", 25) +
         Padded("", 25);
}

std::string AgeingHeaderBytes(std::string_view lastUsedRecord, std::string_view inUseCount,
                              std::string_view currentPeriod) {
  return Padded(lastUsedRecord, 8) + Padded(inUseCount, 8) + Padded(currentPeriod, 8) + std::string(72, '\0');
}

std::string ZeroRecord(std::size_t length) { return std::string(length, '\0'); }

void WriteBillingCode(Harness& harness, std::string_view code, std::initializer_list<std::string_view> names,
                      std::string_view sortFlag) {
  WriteBillingCode(harness, code, std::vector<std::string>(names.begin(), names.end()), sortFlag);
}

void WriteBillingCode(Harness& harness, std::string_view code, const std::vector<std::string>& names,
                      std::string_view sortFlag) {
  const std::string base(code);
  const int count = static_cast<int>(names.size());
  const std::string top = " " + std::to_string(count + 1);
  harness.WriteDiskDrive("B\r\n");
  harness.folder.Write(base + ".TOT", "");
  harness.folder.Write(base + "0.CDE", "");

  std::string key = KeyHeaderBytes(top, count + 1, sortFlag);
  std::string address = AddressHeaderBytes(top, " " + std::to_string(count));
  std::string ageing =
      AgeingHeaderBytes(" " + std::to_string(count + 2), " " + std::to_string(count), " 1") + ZeroRecord(96);
  int record = 2;
  for (const std::string& name : names) {
    key += KeyRecordBytes(name, record, record + 1);
    address += AddressRecordBytes(name + " LTD");
    ageing += ZeroRecord(96);
    ++record;
  }
  harness.folder.Write(base + ".KEY", key);
  harness.folder.Write(base + ".ADD", address);
  harness.folder.Write(base + ".AGE", ageing);
  harness.folder.Write(base + ".SUM", ZeroRecord(114));
}

}  // namespace custaddr::test
