#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/harness.h"

namespace custaddr::test {

// Bytes of the client files of one billing code name, spelled out so that a
// test shows the layout it relies on.
std::string Padded(std::string_view text, std::size_t width);
std::string Int16(int value);  // little-endian two's complement

// Key header: recordsInUse text, topRecord, sortFlag, okMark.
std::string KeyHeaderBytes(std::string_view recordsInUse, int topRecord, std::string_view sortFlag,
                           std::string_view okMark = std::string_view("\0\0", 2));
std::string KeyRecordBytes(std::string_view billingName, int addressRecordNo, int ageingRecordNo);
std::string AddressHeaderBytes(std::string_view topRecord, std::string_view addressCount);
std::string AddressRecordBytes(std::string_view name);
// Ageing header: the three number texts, the rest zero bytes.
std::string AgeingHeaderBytes(std::string_view lastUsedRecord, std::string_view inUseCount,
                              std::string_view currentPeriod);
std::string ZeroRecord(std::size_t length);
// "CLIENT0001" ... padded to 12: name number n, a higher n sorting later.
std::string NumberedClientName(int n);

// Writes DISKDRVE (drive B), the set-up files and the four client files of
// `code` with these billing names (key records 2.., address records 2.., ageing records 3..).
void WriteBillingCode(Harness& harness, std::string_view code, std::initializer_list<std::string_view> names,
                      std::string_view sortFlag = "S ");
void WriteBillingCode(Harness& harness, std::string_view code, const std::vector<std::string>& names,
                      std::string_view sortFlag = "S ");

}  // namespace custaddr::test
