#include "ageing/ageing_rebuild.h"

#include "ageing/ageing_file.h"
#include "console/screen_lines.h"
#include "console/text.h"
#include "files/encoding.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/summary_file.h"

namespace custaddr {

namespace {

void ZeroAgeingRecords(Module& module, int lastRecordNo) {
  for (int recordNo = 1; recordNo <= lastRecordNo; ++recordNo) {
    ZeroAgeingBuffer(module, handle::kAgeing);
    module.files.WriteRecord(handle::kAgeing, recordNo);
    module.screen().PrintText(" - ");
  }
}

// Removed key records still in the file get a record too; the key-file
// rewrite drops them later.
void RenumberKeyRecords(Module& module) {
  FileTable& files = module.files;
  for (int recordNo = 2; recordNo <= module.key.topRecord; ++recordNo) {
    files.ReadRecord(handle::kKey, recordNo);
    files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(recordNo + 1));
    files.WriteRecord(handle::kKey, recordNo);
    module.screen().PrintText(" - ");
  }
}

void WriteRebuiltHeader(Module& module) {
  AgeingState& ageing = module.ageing;
  ageing.lastUsedRecord = module.key.topRecord + 1;
  ageing.inUseCount = ageing.lastUsedRecord - 2;
  ageing.currentPeriod = 1;
  if (ageing.lastUsedRecord < kFirstClientAgeingRecord) {
    ageing.lastUsedRecord = kFirstClientAgeingRecord;
    ageing.inUseCount = 1;
  }
  module.files.ReadRecord(handle::kAgeing, 1);
  SetAgeingNumber(module, handle::kAgeing, ageing_field::kLastUsedRecord, ageing.lastUsedRecord);
  SetAgeingNumber(module, handle::kAgeing, ageing_field::kInUseCount, ageing.inUseCount);
  SetAgeingNumber(module, handle::kAgeing, ageing_field::kCurrentPeriod, ageing.currentPeriod);
  module.files.WriteRecord(handle::kAgeing, 1);
}

}  // namespace

void RebuildAgeingFile(Module& module) {
  Screen& screen = module.screen();
  PrintZoneLine(screen, "Please Wait -- Housekeeping");
  module.console.ShowNow();

  ZeroAgeingRecords(module, module.key.topRecord + 1);
  RenumberKeyRecords(module);
  PrintBlankLine(screen);
  // Until the header is written it reads below 3 and the next opening
  // rebuilds again, so the records and the key numbers must last before it does.
  module.files.Sync(handle::kAgeing);
  module.files.Sync(handle::kKey);
  WriteRebuiltHeader(module);
  module.files.Sync(handle::kAgeing);
  ClearNextClientRecord(module, handle::kAgeing);
  module.files.ReadRecord(handle::kAgeing, 1);
}

void ResetAgeingHeader(Module& module) {
  module.files.ReadRecord(handle::kAgeing, 1);
  SetAgeingNumber(module, handle::kAgeing, ageing_field::kLastUsedRecord, kFirstClientAgeingRecord);
  SetAgeingNumber(module, handle::kAgeing, ageing_field::kInUseCount, 1);
  module.files.WriteRecord(handle::kAgeing, 1);
  // An ageing file kept from an earlier set-up was opened without a rebuild:
  // the counts in memory are still its own, and the first hand-out would
  // count its clients on.
  module.ageing.lastUsedRecord = kFirstClientAgeingRecord;
  module.ageing.inUseCount = 1;
  ClearNextClientRecord(module, handle::kAgeing);
}

void InitialiseNewHeaders(Module& module) {
  module.files.ReadRecord(handle::kSummary, 1);
  module.files.SetField(handle::kSummary, summary_field::kField2, NumberToText(1));
  module.files.WriteRecord(handle::kSummary, 1);
  CreateAddressHeader(module);
}

}  // namespace custaddr
