#include "ageing/ageing_file.h"

#include <vector>

#include "ageing/ageing_compaction.h"
#include "ageing/ageing_rebuild.h"
#include "files/encoding.h"
#include "records/key_file.h"
#include "text/text.h"

namespace custaddr {

namespace {

// lastUsedRecord - inUseCount counts the header, the dates record and every
// record released since the last compaction or rebuild: above 100, that is
// more than 98 released records, and the file is compacted as it is opened.
constexpr int kCompactionThreshold = 100;

}  // namespace

double AgeingAmount(std::string_view record, int fieldNo) {
  return DecodeDouble(AgeingField(record, fieldNo));
}

AgeingState DecodeAgeingHeader(std::string_view record) {
  return {DecodeCounter(AgeingField(record, ageing_field::kLastUsedRecord)),
          DecodeCounter(AgeingField(record, ageing_field::kInUseCount)),
          DecodeCounter(AgeingField(record, ageing_field::kCurrentPeriod))};
}

void SetAgeingHeader(ClientFiles& clientFiles, int handle, const AgeingState& header) {
  SetAgeingNumber(clientFiles, handle, ageing_field::kLastUsedRecord, header.lastUsedRecord);
  SetAgeingNumber(clientFiles, handle, ageing_field::kInUseCount, header.inUseCount);
  SetAgeingNumber(clientFiles, handle, ageing_field::kCurrentPeriod, header.currentPeriod);
}

void WriteAgeingHeader(ClientFiles& clientFiles) {
  SetAgeingHeader(clientFiles, handle::kAgeing, clientFiles.ageing);
  clientFiles.files.WriteRecord(handle::kAgeing, 1);
}

void DefineAgeingFields(ClientFiles& clientFiles, int handle) {
  clientFiles.files.DefineFields(handle, std::vector<std::size_t>(kAgeingFieldCount, kAgeingFieldWidth));
}

void SetAgeingNumber(ClientFiles& clientFiles, int handle, int fieldNo, int value) {
  clientFiles.files.SetField(handle, fieldNo, NumberToText(value));
}

void ZeroAgeingBuffer(ClientFiles& clientFiles, int handle) { clientFiles.files.SetBuffer(handle, {}); }

void ClearNextClientRecord(ClientFiles& clientFiles, int handle) {
  const int nextRecordNo = clientFiles.ageing.lastUsedRecord + 1;
  if (clientFiles.files.RecordCount(handle) < nextRecordNo) return;
  ZeroAgeingBuffer(clientFiles, handle);
  clientFiles.files.WriteRecord(handle, nextRecordNo);
}

void OpenAgeingFile(ClientFiles& clientFiles, LongOperationNotices& notices, AgeingSwap swap) {
  FileTable& files = clientFiles.files;
  files.Close(handle::kAgeing);
  files.OpenRecordFile(handle::kAgeing, clientFiles.ClientFile(".AGE"), kAgeingRecordLength);
  DefineAgeingFields(clientFiles, handle::kAgeing);
  SetUpAgeingFile(clientFiles, notices, swap);
}

void SetUpAgeingFile(ClientFiles& clientFiles, LongOperationNotices& notices, AgeingSwap swap) {
  FileTable& files = clientFiles.files;
  files.ReadRecord(handle::kAgeing, 1);
  const bool finishing = CompactionUnfinished(clientFiles);
  if (finishing) FinishCompaction(clientFiles, swap);
  AgeingState& ageing = clientFiles.ageing;
  ageing = DecodeAgeingHeader(files.Buffer(handle::kAgeing));

  // The compaction opens the file again when it is done. It also puts right
  // counts that no record number can reach ("9E9"): it counts afresh from the
  // key file and keeps every client's figures.
  const bool countsDamaged = !CounterInRange(ageing.lastUsedRecord) || !CounterInRange(ageing.inUseCount);
  const bool setUp = ageing.lastUsedRecord >= kFirstClientAgeingRecord;
  if (ageing.lastUsedRecord - ageing.inUseCount > kCompactionThreshold || (setUp && countsDamaged)) {
    CompactAgeingFile(clientFiles, notices);
    return;
  }
  if (!setUp) RebuildAgeingFile(clientFiles, notices);
  ageing.currentPeriod = PeriodInForce(ageing.currentPeriod);
  WriteAgeingHeader(clientFiles);
  // The header without the mark must last before anything changes the key
  // records again: a mark that came back would renumber them once more.
  if (finishing) files.Sync(handle::kAgeing);
}

int AllocateAgeingRecord(ClientFiles& clientFiles) {
  FileTable& files = clientFiles.files;
  AgeingState& ageing = clientFiles.ageing;
  files.ReadRecord(handle::kAgeing, 1);
  ageing.lastUsedRecord = DecodeAgeingHeader(files.Buffer(handle::kAgeing)).lastUsedRecord;

  const int recordNo = ageing.lastUsedRecord + 1;
  files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(recordNo));

  ++ageing.lastUsedRecord;
  ++ageing.inUseCount;
  SetAgeingNumber(clientFiles, handle::kAgeing, ageing_field::kLastUsedRecord, ageing.lastUsedRecord);
  SetAgeingNumber(clientFiles, handle::kAgeing, ageing_field::kInUseCount, ageing.inUseCount);
  if (ageing.lastUsedRecord < kFirstClientAgeingRecord) return recordNo;

  files.WriteRecord(handle::kAgeing, 1);
  // The next client's record is ready before anyone asks for it.
  ZeroAgeingBuffer(clientFiles, handle::kAgeing);
  files.WriteRecord(handle::kAgeing, ageing.lastUsedRecord + 1);
  return recordNo;
}

void ReleaseAgeingRecord(ClientFiles& clientFiles, int released) {
  FileTable& files = clientFiles.files;
  files.ReadRecord(handle::kAgeing, 1);
  const AgeingState header = DecodeAgeingHeader(files.Buffer(handle::kAgeing));
  if (header.lastUsedRecord < kFirstClientAgeingRecord) return;

  AgeingState& ageing = clientFiles.ageing;
  ageing.inUseCount = header.inUseCount - released;
  SetAgeingNumber(clientFiles, handle::kAgeing, ageing_field::kInUseCount, ageing.inUseCount);
  files.WriteRecord(handle::kAgeing, 1);
}

std::string SqueezeBlanks(std::string_view text) {
  constexpr std::size_t kMaxLength = 8;
  std::string kept;
  for (const char character : text) {
    if (character == ' ') continue;
    kept += character;
    if (kept.size() == kMaxLength) break;
  }
  return kept;
}

}  // namespace custaddr
