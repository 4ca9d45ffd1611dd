#pragma once

#include <string_view>

#include "ageing/ageing_file.h"
#include "ageing/period_amounts.h"
#include "files/encoding.h"

namespace custaddr {

// Records of the ageing file decoded from their bytes through the fields of
// ageing_file.h, for a reader that holds the file's bytes rather than a
// handle's buffer. Each takes a whole record of 96 bytes.

inline constexpr std::size_t kAgeingFieldWidth = kAgeingRecordLength / kAgeingFieldCount;

// Field fieldNo (1..12) of an ageing record, and the same as an amount.
inline std::string_view AgeingField(std::string_view record, int fieldNo) {
  return record.substr(kAgeingFieldWidth * static_cast<std::size_t>(fieldNo - 1), kAgeingFieldWidth);
}
inline double AgeingAmount(std::string_view record, int fieldNo) {
  return DecodeDouble(AgeingField(record, fieldNo));
}

// The header's counters: number text rounded to a whole number (as
// HeaderNumber reads them), the period as stored.
struct AgeingHeaderFields {
  int lastUsedRecord = 0;
  int inUseCount = 0;
  int currentPeriod = 0;
};
AgeingHeaderFields DecodeAgeingHeader(std::string_view record);

// A client record's amounts for `period` (outside 1..4: period 1), the total
// due computed.
PeriodAmounts DecodePeriodAmounts(std::string_view record, int period);

}  // namespace custaddr
