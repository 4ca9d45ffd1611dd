#include "ageing/ageing_rebuild.h"

#include "ageing/ageing_file.h"
#include "files/encoding.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/summary_file.h"
#include "text/text.h"

namespace custaddr {

namespace {

void ZeroAgeingRecords(ClientFiles& clientFiles, LongOperationNotices& notices, int lastRecordNo) {
  for (int recordNo = 1; recordNo <= lastRecordNo; ++recordNo) {
    ZeroAgeingBuffer(clientFiles, handle::kAgeing);
    clientFiles.files.WriteRecord(handle::kAgeing, recordNo);
    notices.Progress(LongOperation::kRebuild);
  }
}

// Removed key records still in the file get a record too; the key-file
// rewrite drops them later.
void RenumberKeyRecords(ClientFiles& clientFiles, LongOperationNotices& notices) {
  FileTable& files = clientFiles.files;
  for (int recordNo = 2; recordNo <= clientFiles.key.topRecord; ++recordNo) {
    files.ReadRecord(handle::kKey, recordNo);
    files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(recordNo + 1));
    files.WriteRecord(handle::kKey, recordNo);
    notices.Progress(LongOperation::kRebuild);
  }
}

void WriteRebuiltHeader(ClientFiles& clientFiles) {
  AgeingState& ageing = clientFiles.ageing;
  ageing.lastUsedRecord = clientFiles.key.topRecord + 1;
  ageing.inUseCount = ageing.lastUsedRecord - 2;
  ageing.currentPeriod = 1;
  if (ageing.lastUsedRecord < kFirstClientAgeingRecord) {
    ageing.lastUsedRecord = kFirstClientAgeingRecord;
    ageing.inUseCount = 1;
  }
  clientFiles.files.ReadRecord(handle::kAgeing, 1);
  WriteAgeingHeader(clientFiles);
}

}  // namespace

void RebuildAgeingFile(ClientFiles& clientFiles, LongOperationNotices& notices) {
  notices.Begin(LongOperation::kRebuild);
  ZeroAgeingRecords(clientFiles, notices, clientFiles.key.topRecord + 1);
  RenumberKeyRecords(clientFiles, notices);
  notices.End(LongOperation::kRebuild);
  // Until the header is written it reads below 3 and the next opening
  // rebuilds again, so the records and the key numbers must last before it does.
  clientFiles.files.Sync(handle::kAgeing);
  clientFiles.files.Sync(handle::kKey);
  WriteRebuiltHeader(clientFiles);
  clientFiles.files.Sync(handle::kAgeing);
  ClearNextClientRecord(clientFiles, handle::kAgeing);
  clientFiles.files.ReadRecord(handle::kAgeing, 1);
}

void ResetAgeingHeader(ClientFiles& clientFiles) {
  clientFiles.files.ReadRecord(handle::kAgeing, 1);
  SetAgeingNumber(clientFiles, handle::kAgeing, ageing_field::kLastUsedRecord, kFirstClientAgeingRecord);
  SetAgeingNumber(clientFiles, handle::kAgeing, ageing_field::kInUseCount, 1);
  clientFiles.files.WriteRecord(handle::kAgeing, 1);
  // An ageing file kept from an earlier set-up was opened without a rebuild:
  // the counts in memory are still its own, and the first hand-out would
  // count its clients on.
  clientFiles.ageing.lastUsedRecord = kFirstClientAgeingRecord;
  clientFiles.ageing.inUseCount = 1;
  ClearNextClientRecord(clientFiles, handle::kAgeing);
}

void InitialiseNewHeaders(ClientFiles& clientFiles) {
  clientFiles.files.ReadRecord(handle::kSummary, 1);
  clientFiles.files.SetField(handle::kSummary, summary_field::kField2, NumberToText(1));
  clientFiles.files.WriteRecord(handle::kSummary, 1);
  CreateAddressHeader(clientFiles);
}

}  // namespace custaddr
