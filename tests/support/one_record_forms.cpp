#include "support/one_record_forms.h"

#include <string>

#include "ageing/ageing_compaction.h"
#include "ageing/ageing_file.h"
#include "console/screen_lines.h"
#include "files/encoding.h"
#include "files/file_system.h"
#include "records/key_file.h"
#include "records/name_index.h"
#include "text/text.h"

namespace custaddr::test {

namespace {

int AgeingRecordNoInBuffer(const Module& module) {
  return DecodeInt16(module.clientFiles.files.Field(handle::kKey, key_field::kAgeingRecordNo));
}

void CopyAgeingRecord(Module& module, int oldRecordNo, int newRecordNo) {
  module.clientFiles.files.ReadRecord(handle::kAgeing, oldRecordNo);
  module.clientFiles.files.SetBuffer(handle::kTemporaryAgeing,
                                     module.clientFiles.files.Buffer(handle::kAgeing));
  module.clientFiles.files.WriteRecord(handle::kTemporaryAgeing, newRecordNo);
}

void WriteCopyOneByOne(Module& module) {
  FileTable& files = module.clientFiles.files;
  files.ReadRecord(handle::kAgeing, 1);
  const int period = DecodeAgeingHeader(files.Buffer(handle::kAgeing)).currentPeriod;
  CopyAgeingRecord(module, 1, 1);
  CopyAgeingRecord(module, 2, 2);
  for (int recordNo = 2; recordNo <= module.clientFiles.key.topRecord; ++recordNo) {
    files.ReadRecord(handle::kKey, recordNo);
    const int ageingRecordNo = AgeingRecordNoInBuffer(module);
    module.screen().PrintText(" -");
    if (ageingRecordNo >= kFirstClientAgeingRecord) CopyAgeingRecord(module, ageingRecordNo, recordNo + 1);
  }
  AgeingState& ageing = module.clientFiles.ageing;
  ageing.lastUsedRecord = module.clientFiles.key.topRecord + 1;
  ageing.inUseCount = ageing.lastUsedRecord - 2;
  files.ReadRecord(handle::kTemporaryAgeing, 1);
  SetAgeingNumber(module.clientFiles, handle::kTemporaryAgeing, ageing_field::kLastUsedRecord,
                  ageing.lastUsedRecord);
  SetAgeingNumber(module.clientFiles, handle::kTemporaryAgeing, ageing_field::kInUseCount, ageing.inUseCount);
  SetAgeingNumber(module.clientFiles, handle::kTemporaryAgeing, ageing_field::kCurrentPeriod, period);
  MarkCompactionUnfinished(module.clientFiles, handle::kTemporaryAgeing);
  files.WriteRecord(handle::kTemporaryAgeing, 1);
}

// Just after the swap, whose folder flush has made it last.
void FinishCompactionOneByOne(Module& module) {
  FileTable& files = module.clientFiles.files;
  for (int recordNo = 2; recordNo <= module.clientFiles.key.topRecord; ++recordNo) {
    files.ReadRecord(handle::kKey, recordNo);
    const int ageingRecordNo = AgeingRecordNoInBuffer(module);
    if (ageingRecordNo < kFirstClientAgeingRecord || ageingRecordNo == recordNo + 1) continue;
    files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(recordNo + 1));
    files.WriteRecord(handle::kKey, recordNo);
  }
  files.Sync(handle::kKey);
}

// The opening that follows a compaction: it finds the mark, renumbers the key
// records and writes the header without the mark.
void ReopenAfterCompaction(Module& module) {
  FileTable& files = module.clientFiles.files;
  files.OpenRecordFile(handle::kAgeing, module.clientFiles.ClientFile(".AGE"), kAgeingRecordLength);
  DefineAgeingFields(module.clientFiles, handle::kAgeing);
  files.ReadRecord(handle::kAgeing, 1);
  if (CompactionUnfinished(module.clientFiles)) FinishCompactionOneByOne(module);
  AgeingState& ageing = module.clientFiles.ageing;
  ageing = DecodeAgeingHeader(files.Buffer(handle::kAgeing));
  if (ageing.currentPeriod < 1 || ageing.currentPeriod > 4) ageing.currentPeriod = 1;
  SetAgeingNumber(module.clientFiles, handle::kAgeing, ageing_field::kLastUsedRecord, ageing.lastUsedRecord);
  SetAgeingNumber(module.clientFiles, handle::kAgeing, ageing_field::kInUseCount, ageing.inUseCount);
  SetAgeingNumber(module.clientFiles, handle::kAgeing, ageing_field::kCurrentPeriod, ageing.currentPeriod);
  files.WriteRecord(handle::kAgeing, 1);
  files.Sync(handle::kAgeing);
}

}  // namespace

void LoadNameIndexOneByOne(Module& module) {
  const int topRecord = module.clientFiles.key.topRecord;
  NameIndex& index = module.clientFiles.nameIndex;
  for (int recordNo = 2; recordNo <= topRecord; ++recordNo) {
    module.clientFiles.files.ReadRecord(handle::kKey, recordNo);
    index[recordNo - 1] = {module.clientFiles.files.Field(handle::kKey, key_field::kBillingName), recordNo};
  }
  index.indexSize = topRecord > 1 ? topRecord - 1 : 0;
}

void CompactAgeingFileOneByOne(Module& module) {
  Screen& screen = module.screen();
  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintLine(screen, "    --- YOUR AGEING FILE NEEDS TO BE COMPACTED ---");
  PrintZoneLine(screen, "PLEASE WAIT");
  const std::string newFile = module.clientFiles.DataFile("NEWAGEXX.AGE");
  module.clientFiles.files.Close(handle::kTemporaryAgeing);
  module.clientFiles.files.OpenNewRecordFile(handle::kTemporaryAgeing, newFile, kAgeingRecordLength);
  DefineAgeingFields(module.clientFiles, handle::kTemporaryAgeing);
  WriteCopyOneByOne(module);
  module.clientFiles.files.Sync(handle::kTemporaryAgeing);
  module.clientFiles.files.Close(handle::kAgeing);
  module.clientFiles.files.Close(handle::kTemporaryAgeing);
  ReplaceFile(module.clientFiles.files, newFile, module.clientFiles.ClientFile(".AGE"));
  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintZoneLine(screen, "--- NEW FILE WRITTEN ---");
  ReopenAfterCompaction(module);
}

void RewriteKeyFileOneByOne(Module& module) {
  FileTable& files = module.clientFiles.files;
  files.ReadRecord(handle::kKey, 1);
  if (files.Field(handle::kKey, key_field::kSortFlag).starts_with(kSortedMark)) return;
  Screen& screen = module.screen();
  PrintBlankLine(screen);
  PrintZoneLine(screen, " --- NOW WRITING SORTED FILE TO DISK ---");
  PrintZoneLine(screen, "--- THIS MAY TAKE A WHILE, PLEASE WAIT ---");
  files.Close(handle::kTemporaryKey);
  files.OpenNewRecordFile(handle::kTemporaryKey, module.clientFiles.DataFile("TMPFLE"), kKeyRecordLength);
  DefineKeyFields(module.clientFiles, handle::kTemporaryKey);
  const NameIndex& index = module.clientFiles.nameIndex;
  int copied = 0;
  for (int position = 1; position <= index.indexSize; ++position) {
    if (index[position].indexName == kRemovalMarker) continue;
    files.ReadRecord(handle::kKey, index[position].indexRecordNo);
    files.SetBuffer(handle::kTemporaryKey, files.Buffer(handle::kKey));
    ++copied;
    files.WriteRecord(handle::kTemporaryKey, copied + 1);
  }
  FillNewKeyHeader(module.clientFiles, handle::kTemporaryKey, NumberToText(copied + 1), copied + 1);
  files.ReadRecord(handle::kKey, 1);
  if (files.Field(handle::kKey, key_field::kOkMark) == "OK")
    files.SetField(handle::kTemporaryKey, key_field::kOkMark, "OK");
  files.WriteRecord(handle::kTemporaryKey, 1);
  files.Sync(handle::kTemporaryKey);
  files.Close(handle::kTemporaryKey);
  files.Close(handle::kKey);
  ReplaceFile(files, module.clientFiles.DataFile("TMPFLE"), module.clientFiles.ClientFile(".KEY"));
  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintZoneLine(screen, " --- NEW FILE WRITTEN ---");
  files.CloseAll();
}

}  // namespace custaddr::test
