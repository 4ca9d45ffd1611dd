#include "support/limits_fixture.h"

#include <string>

#include "support/client_fixture.h"

namespace custaddr::test {

void WriteBillingCodeAtTheLimits(const TempFolder& folder) {
  folder.Write("DISKDRVE", "B\r\n");
  folder.Write("ACME.TOT", "");
  folder.Write("ACME0.CDE", "");
  std::string key = KeyHeaderBytes(" 1000", kNamesAtTheLimits + 1, "U ");
  std::string ageing = AgeingHeaderBytes(" 1001", " 999", " 1") + ZeroRecord(96);
  for (int recordNo = 2; recordNo <= kNamesAtTheLimits + 1; ++recordNo) {
    key += KeyRecordBytes(NumberedClientName(kNamesAtTheLimits + 2 - recordNo), 10 * (recordNo - 1),
                          recordNo + 1);
    ageing += ZeroRecord(96);
  }
  folder.Write("ACME.KEY", key);
  // The records no name leads to are released, as the opening leaves them.
  std::string address = AddressHeaderBytes(" 10000", " 999");
  for (int recordNo = 2; recordNo <= kAddressRecordsAtTheLimits; ++recordNo) {
    const bool used = recordNo % 10 == 0 && recordNo / 10 + 1 <= kNamesAtTheLimits + 1;
    address += AddressRecordBytes(used ? "ADDRESS " + std::to_string(recordNo) : "||||||||.|||");
  }
  folder.Write("ACME.ADD", address);
  folder.Write("ACME.AGE", ageing);
  folder.Write("ACME.SUM", ZeroRecord(114));
}

void WriteFullAddressFile(const TempFolder& folder) {
  std::string address = AddressHeaderBytes(" 10000", " 9999");
  for (int recordNo = 2; recordNo <= kAddressRecordsAtTheLimits; ++recordNo) {
    address += AddressRecordBytes("ADDRESS " + std::to_string(recordNo));
  }
  folder.Write("ACME.ADD", address);
}

}  // namespace custaddr::test
