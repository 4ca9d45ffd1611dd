#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "records/address_file.h"
#include "records/client_files.h"

namespace custaddr {

// What a write cut off before its end (a kill, a power cut, a full disk) can
// leave in the client files, found from their records alone; the next
// opening finishes or reclaims each.
struct InterruptedWrites {
  // Live billing names (key record numbers) leading to an address record
  // marked removed: an erase that released the address and was cut off
  // before the names were removed.
  std::vector<int> namesOnRemovedAddresses;
  // Address records counted in use (2 up to the header's topRecord, not
  // marked removed) that no live billing name leads to: handed out to
  // clients that were never counted, or left by a deleted last name.
  std::vector<int> unusedAddresses;
  // Ageing records counted in use beyond the live billing names that hold
  // one (and the record 3 a billing code set up afresh counts without a
  // client): handed out to clients that were never counted.
  int unusedAgeingRecords = 0;
  // The key header marked sorted over a removed billing name or a name out
  // of name order: a removal or a billing-name change cut off before its
  // unsorted mark lasted.
  bool sortedMarkBroken = false;
  // The billing names not marked removed, as the header's recordsInUse
  // should count them (less one).
  int liveNames = 0;

  bool Any() const {
    return !namesOnRemovedAddresses.empty() || !unusedAddresses.empty() || unusedAgeingRecords > 0 ||
           sortedMarkBroken;
  }
};

// From the key header's sortFlag, the key records 2 up to its topRecord and
// the address records 2 up to the address header's topRecord (or 10000),
// each a block of whole records (those beyond the end of a file as zero
// bytes), and the ageing header where it is set up. A name on a removed
// address counts as removed for the address and ageing records.
InterruptedWrites FindInterruptedWrites(char keySortFlag, std::string_view keyRecords,
                                        std::string_view addressRecords,
                                        const std::optional<AgeingState>& ageingHeader);

// The opening's repair, once the key header is read and the ageing file is
// open (compacted or rebuilt where it had to be): a broken sorted mark is
// taken back, the header marked unsorted with the names counted afresh, so
// the look-up sorts and leaving writes the key file anew; the names on removed
// addresses are removed as the erase removes them, the key file marked
// unsorted first and the removals lasting before their summary records are
// released; the unused address records are marked removed, the marks lasting
// before the header counts them out; inUseCount is lowered to the billing
// names holding an ageing record (one more while none holds record 3). What it writes lasts before it
// returns; nothing is written when nothing was left.
void FinishInterruptedWrites(ClientFiles& clientFiles);

}  // namespace custaddr
