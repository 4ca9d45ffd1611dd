#include "ageing/ageing_compaction.h"

#include <string>
#include <vector>

#include "ageing/ageing_file.h"
#include "console/screen_lines.h"
#include "files/encoding.h"
#include "files/file_system.h"
#include "records/key_file.h"

namespace custaddr {

namespace {

constexpr std::string_view kNewFileName = "NEWAGEXX.AGE";

// A key record as read during the copy, to be written with its new ageing
// record number once the new file has taken the old one's place.
struct PendingKeyRecord {
  int recordNo = 0;
  std::string bytes;
};

void ShowCompactionNotice(Screen& screen) {
  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintLine(screen, "    --- YOUR AGEING FILE NEEDS TO BE COMPACTED ---");
  PrintZoneLine(screen, "PLEASE WAIT");
}

void ShowNewFileWritten(Screen& screen) {
  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintZoneLine(screen, "--- NEW FILE WRITTEN ---");
}

// A file left from an earlier run is not cleared: it is overwritten record by
// record, and the records that are skipped keep whatever it holds there.
void OpenNewFile(Module& module) {
  module.files.Close(handle::kTemporaryAgeing);
  module.files.OpenRecordFile(handle::kTemporaryAgeing, module.DataFile(kNewFileName), kAgeingRecordLength);
  DefineAgeingFields(module, handle::kTemporaryAgeing);
}

void CopyRecord(Module& module, int oldRecordNo, int newRecordNo) {
  module.files.ReadRecord(handle::kAgeing, oldRecordNo);
  module.files.SetBuffer(handle::kTemporaryAgeing, module.files.Buffer(handle::kAgeing));
  module.files.WriteRecord(handle::kTemporaryAgeing, newRecordNo);
}

// Copies the header and the bill-ending dates; returns the period of the old
// header as read, unchecked.
int CopyHeaderRecords(Module& module) {
  module.files.ReadRecord(handle::kAgeing, 1);
  const int period = ReadAgeingNumber(module, handle::kAgeing, ageing_field::kCurrentPeriod);
  CopyRecord(module, 1, 1);
  CopyRecord(module, 2, 2);
  return period;
}

// One pass over the key file: key record k that has an ageing record gets a
// copy of it as record k + 1 of the new file.
std::vector<PendingKeyRecord> CopyClientRecords(Module& module) {
  FileTable& files = module.files;
  std::vector<PendingKeyRecord> pending;
  for (int recordNo = 2; recordNo <= module.key.topRecord; ++recordNo) {
    files.ReadRecord(handle::kKey, recordNo);
    const int ageingRecordNo = DecodeInt16(files.Field(handle::kKey, key_field::kAgeingRecordNo));
    module.screen().PrintText(" -");
    if (ageingRecordNo < kFirstClientAgeingRecord) continue;
    CopyRecord(module, ageingRecordNo, recordNo + 1);
    pending.push_back({recordNo, std::string(files.Buffer(handle::kKey))});
  }
  return pending;
}

void WriteNewHeader(Module& module, int period) {
  AgeingState& ageing = module.ageing;
  ageing.lastUsedRecord = module.key.topRecord + 1;
  ageing.inUseCount = ageing.lastUsedRecord - 2;
  module.files.ReadRecord(handle::kTemporaryAgeing, 1);
  SetAgeingNumber(module, handle::kTemporaryAgeing, ageing_field::kLastUsedRecord, ageing.lastUsedRecord);
  SetAgeingNumber(module, handle::kTemporaryAgeing, ageing_field::kInUseCount, ageing.inUseCount);
  SetAgeingNumber(module, handle::kTemporaryAgeing, ageing_field::kCurrentPeriod, period);
  module.files.WriteRecord(handle::kTemporaryAgeing, 1);
}

// The key records are changed only after the swap: a failure before it leaves
// both files as they were, and the compaction simply runs again at the next
// opening. What is left after the swap are in-place writes of existing records.
void WriteNewKeyNumbers(Module& module, const std::vector<PendingKeyRecord>& pending) {
  FileTable& files = module.files;
  const std::string lastRead(files.Buffer(handle::kKey));
  for (const PendingKeyRecord& record : pending) {
    files.SetBuffer(handle::kKey, record.bytes);
    files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(record.recordNo + 1));
    files.WriteRecord(handle::kKey, record.recordNo);
  }
  // The key buffer ends as a copy pass that wrote as it went would leave it:
  // the last key record, with its new number when it got one.
  const bool lastWasRewritten = !pending.empty() && pending.back().recordNo == module.key.topRecord;
  if (!lastWasRewritten) files.SetBuffer(handle::kKey, lastRead);
  if (!pending.empty()) files.Sync(handle::kKey);
}

}  // namespace

void CompactAgeingFile(Module& module) {
  ShowCompactionNotice(module.screen());
  module.console.ShowNow();
  OpenNewFile(module);
  const int period = CopyHeaderRecords(module);
  const std::vector<PendingKeyRecord> pending = CopyClientRecords(module);
  WriteNewHeader(module, period);
  ClearNextClientRecord(module, handle::kTemporaryAgeing);
  module.files.Sync(handle::kTemporaryAgeing);

  // No backup name: the rename replaces the old file in one step, so a
  // leftover ABBCCDD from an earlier failure is left alone and blocks nothing.
  module.files.Close(handle::kAgeing);
  module.files.Close(handle::kTemporaryAgeing);
  ReplaceFile(module.files.drives(), module.DataFile(kNewFileName), module.ClientFile(".AGE"));
  WriteNewKeyNumbers(module, pending);

  ShowNewFileWritten(module.screen());
  OpenAgeingFile(module);
}

}  // namespace custaddr
