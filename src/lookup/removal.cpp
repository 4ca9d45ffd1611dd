#include "lookup/removal.h"

#include <string>
#include <vector>

#include "ageing/ageing_file.h"
#include "ageing/freed_records.h"
#include "console/input_helpers.h"
#include "files/encoding.h"
#include "index/relocation.h"
#include "index/sort_name_index.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "run/locations.h"

namespace custaddr {

namespace {

enum class AddressLink { kCleared, kKept };

// A removal's flush order, the same for each of its three forms:
//  1. the key header's unsorted mark, flushed alone: no removed name ever
//     stands under the sorted mark, which the opening and the sibling
//     programs take for a file in name order without removed names;
//  2. the removal marks of the key records, flushed: the names are gone for
//     good before anything they used is handed back;
//  3. the releases (the summary records, the ageing header's count, the
//     address record) and the key header's count, flushed together: each
//     frees only what no live name leads to any more, and the count is put
//     right by the exit's rewrite of a key file marked unsorted, so any of
//     these writes may reach the disk without the others. Only the address
//     release keeps an order of its own inside (ReleaseAddressRecord).
// A cut can so leave a record counted in use that nothing uses, never a live
// name leading to a released record.

// The common removal step's marks for the billing name at `position`, whose
// key record is in the key buffer: the entry and the record are marked and
// the record is written back to its own number. What the name used is
// released later, by ReleaseWhatTheyUsed.
void MarkBillingNameRemoved(Module& module, int position, int keyRecordNo, AddressLink link) {
  FileTable& files = module.clientFiles.files;
  module.clientFiles.nameIndex[position] = {std::string(kRemovalMarker), 0};
  files.SetField(handle::kKey, key_field::kBillingName, kRemovalMarker);
  files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(0));
  if (link == AddressLink::kCleared)
    files.SetField(handle::kKey, key_field::kAddressRecordNo, EncodeInt16(0));
  --module.clientFiles.key.recordsInUse;
  files.WriteRecord(handle::kKey, keyRecordNo);
}

// Step 1. Reading the header takes the key buffer, so the key record shown
// is read back into it.
void MarkUnsortedBeforeRemoving(Module& module, int keyRecordNo) {
  MarkKeyFileUnsorted(module.clientFiles);
  module.clientFiles.files.Sync(handle::kKey);
  module.clientFiles.files.ReadRecord(handle::kKey, keyRecordNo);
}

// Step 2 ends here.
void MakeRemovalLast(Module& module) { module.clientFiles.files.Sync(handle::kKey); }

// Step 3's releases for each removed key record: its summary record of the
// current period and its ageing record. The release of the summary record
// reads its number from the key buffer, so each marked record is read back
// into it; the marks have left the summary record numbers as they were.
void ReleaseWhatTheyUsed(Module& module, const std::vector<int>& keyRecordNos) {
  for (const int keyRecordNo : keyRecordNos) {
    module.clientFiles.files.ReadRecord(handle::kKey, keyRecordNo);
    ReleaseSummaryRecord(module.clientFiles);
    ReleaseAgeingRecord(module.clientFiles);
  }
}

// Step 3 ends here: the counts held in memory, topRecord unchanged, then the
// one flush. Leaves the header in the key buffer.
void WriteRemovalHeaderAndFlush(Module& module) {
  UpdateKeyHeader(module.clientFiles, module.clientFiles.key.recordsInUse, module.clientFiles.key.topRecord);
  module.clientFiles.files.Sync({handle::kSummary, handle::kAgeing, handle::kAddress, handle::kKey});
}

// The removal of the one billing name shown, its address record kept: the
// delete and the removal of a damaged entry.
void RemoveOneBillingName(Module& module) {
  const BrowseState& browse = module.browse;
  MarkUnsortedBeforeRemoving(module, browse.currentKeyRecord);
  MarkBillingNameRemoved(module, browse.currentPosition, browse.currentKeyRecord, AddressLink::kCleared);
  MakeRemovalLast(module);
  ReleaseWhatTheyUsed(module, {browse.currentKeyRecord});
  WriteRemovalHeaderAndFlush(module);
}

std::string BillingNameInBuffer(const Module& module) {
  return module.clientFiles.files.Field(handle::kKey, key_field::kBillingName);
}

// The erase asks first; only Y (or y) erases. A key without a character
// answers nothing, so that no scan code can read as Y.
enum class EraseAnswer { kReturn, kNo, kYes };

EraseAnswer AskToErase(Module& module, const std::string& billingName) {
  Screen& screen = module.screen();
  PrintLine(screen, " ");
  PrintLine(screen, " *** ARE YOU SURE YOU WANT TO ERASE " + billingName + " ? *** Y/N?");
  PrintBlankLine(screen);
  const std::string key = module.console.ReadKey();
  if (key == kReturnKey) return EraseAnswer::kReturn;
  const std::string answer = NormaliseInput(key);
  PrintZoneLine(screen, answer);
  return answer == "Y" ? EraseAnswer::kYes : EraseAnswer::kNo;
}

// Marks every other live billing name whose key record points to the erased
// address, and adds their key records to `removed`. Names already removed
// (and loaded so from the key file) are not users of the address any more
// and are left alone, so nothing is counted as released twice.
void MarkNamesSharingAddress(Module& module, int addressRecordNo, std::vector<int>& removed) {
  NameIndex& index = module.clientFiles.nameIndex;
  for (int position = 1; position <= index.indexSize; ++position) {
    const NameIndexEntry& entry = index[position];
    if (entry.indexRecordNo == 0 || entry.indexName == kRemovalMarker) continue;
    const int recordNo = entry.indexRecordNo;
    module.clientFiles.files.ReadRecord(handle::kKey, recordNo);
    if (DecodeInt16(module.clientFiles.files.Field(handle::kKey, key_field::kAddressRecordNo)) !=
        addressRecordNo)
      continue;
    MarkBillingNameRemoved(module, position, recordNo, AddressLink::kKept);
    removed.push_back(recordNo);
  }
}

}  // namespace

Next DeleteBillingName(Module& module) {
  Screen& screen = module.screen();
  BrowseState& browse = module.browse;
  module.location = location::kDeleteBillingName;
  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintZoneLine(screen, BillingNameInBuffer(module) + " DELETED");
  PrintBlankLine(screen);

  RemoveOneBillingName(module);

  const int indexSize = module.clientFiles.nameIndex.indexSize;
  if (browse.currentPosition == 1) {
    // After the sort the browse shows the first live name left, if one is,
    // below its completion message.
    ResortAndRelocate(module.clientFiles, module.browse.currentPosition, module.notices);
    browse.currentPosition = indexSize + 1;
    return {Step::kCompleteBrowse};
  }
  if (browse.currentPosition + 1 > indexSize) return {Step::kCompleteBrowse};
  ++browse.currentPosition;
  return {Step::kShowEntry};
}

Next EraseAddress(Module& module) {
  Screen& screen = module.screen();
  BrowseState& browse = module.browse;
  module.location = location::kEraseAddress;
  const std::string billingName = BillingNameInBuffer(module);
  switch (AskToErase(module, billingName)) {
    case EraseAnswer::kReturn:
      return {Step::kRepaintEntry};
    case EraseAnswer::kNo:
      screen.ClearScreen();
      return {Step::kRepaintEntry};
    case EraseAnswer::kYes:
      break;
  }

  // The address is released once no live billing name leads to it any more.
  MarkUnsortedBeforeRemoving(module, browse.currentKeyRecord);
  MarkBillingNameRemoved(module, browse.currentPosition, browse.currentKeyRecord, AddressLink::kKept);
  std::vector<int> removed{browse.currentKeyRecord};
  MarkNamesSharingAddress(module, browse.currentAddressRecord, removed);
  MakeRemovalLast(module);
  ReleaseWhatTheyUsed(module, removed);
  ReleaseAddressRecord(module.clientFiles, browse.currentAddressRecord);
  WriteRemovalHeaderAndFlush(module);
  SortNameIndex(module.clientFiles.nameIndex, module.notices);

  screen.ClearScreen();
  PrintZoneLine(screen, "*** " + billingName + " ERASED ***");
  return {Step::kShowEntry};
}

void RemoveDamagedEntry(Module& module) {
  Screen& screen = module.screen();
  BrowseState& browse = module.browse;
  module.location = location::kRemoveDamagedEntry;
  RemoveOneBillingName(module);
  if (browse.currentPosition != 1) return;

  PrintBlankLine(screen);
  PrintZoneLine(screen, "*** DELETING DAMAGED RECORD FROM FILE -- PLEASE WAIT ***");
  ResortAndRelocate(module.clientFiles, module.browse.currentPosition, module.notices);
  browse.currentPosition = module.clientFiles.nameIndex.indexSize + 1;
}

}  // namespace custaddr
