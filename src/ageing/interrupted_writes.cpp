#include "ageing/interrupted_writes.h"

#include <algorithm>
#include <set>
#include <string>

#include "ageing/ageing_file.h"
#include "ageing/freed_records.h"
#include "files/encoding.h"
#include "records/key_file.h"
#include "records/name_index.h"
#include "records/record_layout.h"
#include "records/summary_file.h"

namespace custaddr {

namespace {

long RecordsOf(std::string_view block, std::size_t recordLength) {
  return static_cast<long>(block.size() / recordLength);
}

// Record recordNo (2 or more) of a block that begins with record 2.
std::string_view RecordFromTwo(std::string_view block, std::size_t recordLength, long recordNo) {
  return RecordOfBlock(block, recordLength, recordNo - 2);
}

void RemoveNamesOnRemovedAddresses(ClientFiles& clientFiles, const std::vector<int>& recordNos) {
  if (recordNos.empty()) return;
  FileTable& files = clientFiles.files;
  // The unsorted mark lasts first: whatever part of the removals a cut
  // keeps, the exit writes the key file anew and counts the names afresh.
  MarkKeyFileUnsorted(clientFiles);
  files.Sync(handle::kKey);
  for (const int recordNo : recordNos) {
    files.ReadRecord(handle::kKey, recordNo);
    files.SetField(handle::kKey, key_field::kBillingName, kRemovalMarker);
    files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(0));
    files.WriteRecord(handle::kKey, recordNo);
  }
  const int removed = static_cast<int>(recordNos.size());
  UpdateKeyHeader(clientFiles, clientFiles.key.recordsInUse - removed, clientFiles.key.topRecord);
  // The removals last before anything they used is released.
  files.Sync(handle::kKey);
  if (!files.IsOpen(handle::kSummary)) OpenSummaryFile(clientFiles);
  for (const int recordNo : recordNos) {
    files.ReadRecord(handle::kKey, recordNo);
    ReleaseSummaryRecord(clientFiles);
  }
}

// One write of the header: the unsorted mark and the count go together, and
// either way the header lasts, the file is as sound as before.
void TakeBackSortedMark(ClientFiles& clientFiles, int liveNames) {
  UpdateKeyHeader(clientFiles, liveNames + 1, clientFiles.key.topRecord);
  clientFiles.files.Sync(handle::kKey);
}

void ReleaseUnusedAddresses(ClientFiles& clientFiles, const std::vector<int>& recordNos) {
  if (recordNos.empty()) return;
  for (const int recordNo : recordNos) MarkAddressRemoved(clientFiles, recordNo);
  // A count lowered without its marks would count a record out twice at the
  // next opening; marks without the count only leave it high.
  clientFiles.files.Sync(handle::kAddress);
  LowerAddressCount(clientFiles, static_cast<int>(recordNos.size()));
}

}  // namespace

InterruptedWrites FindInterruptedWrites(char keySortFlag, std::string_view keyRecords,
                                        std::string_view addressRecords,
                                        const std::optional<AgeingState>& ageingHeader) {
  InterruptedWrites found;
  const long lastAddress = RecordsOf(addressRecords, kAddressRecordLength) + 1;
  const auto markedRemoved = [&](int recordNo) {
    if (recordNo < kFirstAddressRecord || recordNo > lastAddress) return false;
    return MarksRemovedAddress(
        DecodeAddressRecord(RecordFromTwo(addressRecords, kAddressRecordLength, recordNo)).name);
  };
  std::set<int> usedAddresses;
  int ageingHolders = 0;
  const bool markedSorted = keySortFlag == kSortedMark;
  std::optional<std::string_view> previousName;
  bool firstAgeingRecordHeld = false;
  const long lastKey = RecordsOf(keyRecords, kKeyRecordLength) + 1;
  for (long recordNo = 2; recordNo <= lastKey; ++recordNo) {
    const KeyRecordFields record = DecodeKeyRecord(RecordFromTwo(keyRecords, kKeyRecordLength, recordNo));
    if (record.billingName == kRemovalMarker) {
      found.sortedMarkBroken = found.sortedMarkBroken || markedSorted;
      continue;
    }
    ++found.liveNames;
    // string_view compares bytes as unsigned characters: the order of character codes.
    if (markedSorted && previousName && record.billingName < *previousName) found.sortedMarkBroken = true;
    previousName = record.billingName;
    if (markedRemoved(record.addressRecordNo)) {
      found.namesOnRemovedAddresses.push_back(static_cast<int>(recordNo));
      continue;
    }
    if (IsAddressRecordNo(record.addressRecordNo)) usedAddresses.insert(record.addressRecordNo);
    if (record.ageingRecordNo >= kFirstClientAgeingRecord) ++ageingHolders;
    if (record.ageingRecordNo == kFirstClientAgeingRecord) firstAgeingRecordHeld = true;
  }
  for (int recordNo = kFirstAddressRecord; recordNo <= lastAddress; ++recordNo) {
    if (!markedRemoved(recordNo) && !usedAddresses.contains(recordNo))
      found.unusedAddresses.push_back(recordNo);
  }
  // A billing code set up afresh counts record 3 in use though no client
  // gets it (its first hand-out is record 4); that count is no leftover.
  // Where record 3 was held and released, this leaves one leftover counted,
  // which only brings the compaction one release later.
  const int uncountedBase = firstAgeingRecordHeld ? 0 : 1;
  if (ageingHeader && ageingHeader->lastUsedRecord >= kFirstClientAgeingRecord)
    found.unusedAgeingRecords = std::max(0, ageingHeader->inUseCount - ageingHolders - uncountedBase);
  return found;
}

void FinishInterruptedWrites(ClientFiles& clientFiles) {
  FileTable& files = clientFiles.files;
  const int keyNames = std::max(0, clientFiles.key.topRecord - 1);
  const std::string keyRecords = files.ReadRecords(handle::kKey, 2, keyNames);
  files.ReadRecord(handle::kAddress, 1);
  const AddressHeaderFields header = DecodeAddressHeader(files.Buffer(handle::kAddress));
  const int lastAddress = std::min(header.topRecord, kLastAddressRecord);
  const std::string addressRecords =
      files.ReadRecords(handle::kAddress, kFirstAddressRecord, std::max(0, lastAddress - 1));
  // The index's sort state is still the header's sortFlag as read.
  const InterruptedWrites found = FindInterruptedWrites(clientFiles.nameIndex.indexSortState, keyRecords,
                                                        addressRecords, clientFiles.ageing);
  if (!found.Any()) return;
  if (found.sortedMarkBroken) TakeBackSortedMark(clientFiles, found.liveNames);
  RemoveNamesOnRemovedAddresses(clientFiles, found.namesOnRemovedAddresses);
  ReleaseUnusedAddresses(clientFiles, found.unusedAddresses);
  if (found.unusedAgeingRecords > 0) ReleaseAgeingRecord(clientFiles, found.unusedAgeingRecords);
  files.SyncChanged();
}

}  // namespace custaddr
