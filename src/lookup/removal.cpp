#include "lookup/removal.h"

#include <string>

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

// The common removal step for the billing name at `position`, whose key
// record is in the key buffer: marks the entry and the record, writes the key
// record back to its own number, and then releases the client's summary
// record of the current period and its ageing record. The marked key record
// goes first: a failure after it leaves a record counted in use that no
// client holds, never a client whose record is counted free.
void RemoveBillingName(Module& module, int position, int keyRecordNo, AddressLink link) {
  FileTable& files = module.clientFiles.files;
  module.clientFiles.nameIndex[position] = {std::string(kRemovalMarker), 0};
  files.SetField(handle::kKey, key_field::kBillingName, kRemovalMarker);
  files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(0));
  if (link == AddressLink::kCleared)
    files.SetField(handle::kKey, key_field::kAddressRecordNo, EncodeInt16(0));
  --module.clientFiles.key.recordsInUse;
  files.WriteRecord(handle::kKey, keyRecordNo);
  ReleaseSummaryRecord(module.clientFiles);
  ReleaseAgeingRecord(module.clientFiles);
}

// The key header says "U" before any key record carries the marker, so that
// a failure half-way leaves no removed record under the sorted mark and the
// next exit's rewrite puts the counts right. Reading the header takes the
// key buffer, so the key record shown is read back into it.
void MarkUnsortedBeforeRemoving(Module& module, int keyRecordNo) {
  MarkKeyFileUnsorted(module.clientFiles);
  module.clientFiles.files.ReadRecord(handle::kKey, keyRecordNo);
}

// The counts held in memory, topRecord unchanged; leaves the header in the key buffer.
void WriteRemovalHeader(Module& module) {
  UpdateKeyHeader(module.clientFiles, module.clientFiles.key.recordsInUse, module.clientFiles.key.topRecord);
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

// Every other live billing name whose key record points to the erased
// address. Names already removed (and loaded so from the key file) are not
// users of the address any more and are left alone, so nothing is counted
// as released twice.
void RemoveNamesSharingAddress(Module& module, int addressRecordNo) {
  NameIndex& index = module.clientFiles.nameIndex;
  for (int position = 1; position <= index.indexSize; ++position) {
    const NameIndexEntry& entry = index[position];
    if (entry.indexRecordNo == 0 || entry.indexName == kRemovalMarker) continue;
    const int recordNo = entry.indexRecordNo;
    module.clientFiles.files.ReadRecord(handle::kKey, recordNo);
    if (DecodeInt16(module.clientFiles.files.Field(handle::kKey, key_field::kAddressRecordNo)) !=
        addressRecordNo)
      continue;
    RemoveBillingName(module, position, recordNo, AddressLink::kKept);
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

  MarkUnsortedBeforeRemoving(module, browse.currentKeyRecord);
  RemoveBillingName(module, browse.currentPosition, browse.currentKeyRecord, AddressLink::kCleared);
  WriteRemovalHeader(module);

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
  RemoveBillingName(module, browse.currentPosition, browse.currentKeyRecord, AddressLink::kKept);
  RemoveNamesSharingAddress(module, browse.currentAddressRecord);
  ReleaseAddressRecord(module.clientFiles, browse.currentAddressRecord);
  WriteRemovalHeader(module);
  SortNameIndex(module.clientFiles.nameIndex, module.notices);

  screen.ClearScreen();
  PrintZoneLine(screen, "*** " + billingName + " ERASED ***");
  return {Step::kShowEntry};
}

void RemoveDamagedEntry(Module& module) {
  Screen& screen = module.screen();
  BrowseState& browse = module.browse;
  module.location = location::kRemoveDamagedEntry;
  MarkUnsortedBeforeRemoving(module, browse.currentKeyRecord);
  RemoveBillingName(module, browse.currentPosition, browse.currentKeyRecord, AddressLink::kCleared);
  WriteRemovalHeader(module);
  if (browse.currentPosition != 1) return;

  PrintBlankLine(screen);
  PrintZoneLine(screen, "*** DELETING DAMAGED RECORD FROM FILE -- PLEASE WAIT ***");
  ResortAndRelocate(module.clientFiles, module.browse.currentPosition, module.notices);
  browse.currentPosition = module.clientFiles.nameIndex.indexSize + 1;
}

}  // namespace custaddr
