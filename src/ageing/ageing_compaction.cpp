#include "ageing/ageing_compaction.h"

#include <string>
#include <string_view>

#include "ageing/ageing_file.h"
#include "console/screen_lines.h"
#include "files/encoding.h"
#include "files/file_system.h"
#include "records/key_file.h"

namespace custaddr {

namespace {

constexpr std::string_view kNewFileName = "NEWAGEXX.AGE";
// Billing code files all carry an extension, so no billing code can own this name.
constexpr std::string_view kNewFileNameBesideNewagexx = "NEWAGEXX";

// The unfinished-compaction mark: a letter in the last byte of the header's
// inUseCount field, behind the number text, where every reader of the
// number stops. The byte is a blank again once the header is written anew.
constexpr std::size_t kMarkOffset = 15;
constexpr char kUnfinishedMark = 'K';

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

// NEWAGEXX.AGE is the ageing file of a billing code named NEWAGEXX when that
// billing code is on the drive, or is the one being compacted; its file is
// never taken for the copy.
std::string NewFileName(const Module& module) {
  const DriveMap& drives = module.files.drives();
  const std::string usual = module.DataFile(kNewFileName);
  const bool owned = drives.Resolve(usual) == drives.Resolve(module.ClientFile(".AGE")) ||
                     FileExists(drives, module.DataFile("NEWAGEXX.KEY")) ||
                     FileExists(drives, module.DataFile("NEWAGEXX.ADD"));
  return owned ? module.DataFile(kNewFileNameBesideNewagexx) : usual;
}

// The copy starts as a new, empty file: nothing a leftover of the name held
// can reach a client, and a link of that name leads the copy nowhere.
void OpenNewFile(Module& module, const std::string& name) {
  module.files.Close(handle::kTemporaryAgeing);
  module.files.OpenNewRecordFile(handle::kTemporaryAgeing, name, kAgeingRecordLength);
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

int AgeingRecordNoOf(const Module& module) {
  return DecodeInt16(module.files.Field(handle::kKey, key_field::kAgeingRecordNo));
}

// One pass over the key file: key record k that has an ageing record gets a
// copy of it as record k + 1 of the new file. The key records are not
// written here: they get their new numbers once the copy is in place.
void CopyClientRecords(Module& module) {
  for (int recordNo = 2; recordNo <= module.key.topRecord; ++recordNo) {
    module.files.ReadRecord(handle::kKey, recordNo);
    const int ageingRecordNo = AgeingRecordNoOf(module);
    module.screen().PrintText(" -");
    if (ageingRecordNo >= kFirstClientAgeingRecord) CopyRecord(module, ageingRecordNo, recordNo + 1);
  }
}

void WriteNewHeader(Module& module, int period) {
  AgeingState& ageing = module.ageing;
  ageing.lastUsedRecord = module.key.topRecord + 1;
  ageing.inUseCount = ageing.lastUsedRecord - 2;
  module.files.ReadRecord(handle::kTemporaryAgeing, 1);
  SetAgeingNumber(module, handle::kTemporaryAgeing, ageing_field::kLastUsedRecord, ageing.lastUsedRecord);
  SetAgeingNumber(module, handle::kTemporaryAgeing, ageing_field::kInUseCount, ageing.inUseCount);
  SetAgeingNumber(module, handle::kTemporaryAgeing, ageing_field::kCurrentPeriod, period);
  MarkCompactionUnfinished(module, handle::kTemporaryAgeing);
  module.files.WriteRecord(handle::kTemporaryAgeing, 1);
}

}  // namespace

void MarkCompactionUnfinished(Module& module, int handle) {
  std::string header(module.files.Buffer(handle));
  header[kMarkOffset] = kUnfinishedMark;
  module.files.SetBuffer(handle, header);
}

bool HeaderMarksUnfinishedCompaction(std::string_view header) {
  return header.size() > kMarkOffset && header[kMarkOffset] == kUnfinishedMark;
}

bool CompactionUnfinished(const Module& module) {
  return HeaderMarksUnfinishedCompaction(module.files.Buffer(handle::kAgeing));
}

void FinishCompaction(Module& module) {
  FileTable& files = module.files;
  // The swap that put the copy in place must last before any key record
  // points into the copy: a flush of the folder that failed may have left it
  // undone on the disk.
  FlushFolderOf(files, module.ClientFile(".AGE"));
  for (int recordNo = 2; recordNo <= module.key.topRecord; ++recordNo) {
    files.ReadRecord(handle::kKey, recordNo);
    const int ageingRecordNo = AgeingRecordNoOf(module);
    if (ageingRecordNo < kFirstClientAgeingRecord || ageingRecordNo == recordNo + 1) continue;
    files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(recordNo + 1));
    files.WriteRecord(handle::kKey, recordNo);
  }
  files.Sync(handle::kKey);
}

void CompactAgeingFile(Module& module) {
  ShowCompactionNotice(module.screen());
  module.console.ShowNow();
  const std::string newFile = NewFileName(module);
  OpenNewFile(module, newFile);
  const int period = CopyHeaderRecords(module);
  CopyClientRecords(module);
  WriteNewHeader(module, period);
  module.files.Sync(handle::kTemporaryAgeing);

  // No backup name: the rename replaces the old file in one step, so a
  // leftover ABBCCDD from an earlier failure is left alone and blocks nothing.
  module.files.Close(handle::kAgeing);
  module.files.Close(handle::kTemporaryAgeing);
  ReplaceFile(module.files, newFile, module.ClientFile(".AGE"));

  ShowNewFileWritten(module.screen());
  OpenAgeingFile(module);
}

}  // namespace custaddr
