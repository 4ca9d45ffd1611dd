#pragma once

#include "support/harness.h"

namespace custaddr::test {

inline constexpr int kNamesAtTheLimits = 999;
inline constexpr int kAddressRecordsAtTheLimits = 10000;

// DISKDRVE (drive B) and the files of billing code ACME at the limits: 999
// names stored in reverse name order and marked unsorted, 10,000 address
// records. Key record k holds name number 1000 - k and address record
// 10 * (k - 1); the other address records are there too, released, as a
// file of long use has them. Every client holds an ageing record, all of
// them zero.
void WriteBillingCodeAtTheLimits(const TempFolder& folder);
// ACME.ADD alone at the limit: 10,000 records handed out, none removed;
// record n holds the name line "ADDRESS n".
void WriteFullAddressFile(const TempFolder& folder);

}  // namespace custaddr::test
