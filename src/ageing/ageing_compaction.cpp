#include "ageing/ageing_compaction.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ageing/ageing_file.h"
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

// NEWAGEXX.AGE is the ageing file of a billing code named NEWAGEXX when that
// billing code is on the drive, or is the one being compacted; its file is
// never taken for the copy.
std::string NewFileName(const ClientFiles& clientFiles) {
  const DriveMap& drives = clientFiles.files.drives();
  const std::string usual = clientFiles.DataFile(kNewFileName);
  const bool owned = drives.Resolve(usual) == drives.Resolve(clientFiles.ClientFile(".AGE")) ||
                     FileExists(drives, clientFiles.DataFile("NEWAGEXX.KEY")) ||
                     FileExists(drives, clientFiles.DataFile("NEWAGEXX.ADD"));
  return owned ? clientFiles.DataFile(kNewFileNameBesideNewagexx) : usual;
}

// The copy starts as a new, empty file: nothing a leftover of the name held
// can reach a client, and a link of that name leads the copy nowhere.
void OpenNewFile(ClientFiles& clientFiles, const std::string& name) {
  clientFiles.files.Close(handle::kTemporaryAgeing);
  clientFiles.files.OpenNewRecordFile(handle::kTemporaryAgeing, name, kAgeingRecordLength);
  DefineAgeingFields(clientFiles, handle::kTemporaryAgeing);
}

// The key records 2..topRecord in one read; the key buffer then holds the last.
std::string ReadKeyRecords(ClientFiles& clientFiles) {
  return clientFiles.files.ReadRecords(handle::kKey, 2, clientFiles.key.topRecord - 1);
}

int AgeingRecordNoIn(std::string_view keyRecords, int keyRecordNo) {
  return DecodeKeyRecord(RecordOfBlock(keyRecords, kKeyRecordLength, keyRecordNo - 2)).ageingRecordNo;
}

// Key record k's ageing record, for each key record that has one.
struct ClientCopy {
  int keyRecordNo;
  int oldRecordNo;
};

// One pass over the key file, one progress mark per key record.
std::vector<ClientCopy> ClientCopies(ClientFiles& clientFiles, LongOperationNotices& notices) {
  const std::string keyRecords = ReadKeyRecords(clientFiles);
  std::vector<ClientCopy> copies;
  for (int recordNo = 2; recordNo <= clientFiles.key.topRecord; ++recordNo) {
    const int ageingRecordNo = AgeingRecordNoIn(keyRecords, recordNo);
    notices.Progress(LongOperation::kCompaction);
    if (ageingRecordNo >= kFirstClientAgeingRecord) copies.push_back({recordNo, ageingRecordNo});
  }
  return copies;
}

// The header of the copy, built in the buffer of handle 6 from the old one:
// the new counts, the period as read and the mark of the unfinished
// renumbering; fields 4..12 as they were.
std::string NewHeader(ClientFiles& clientFiles, std::string_view oldHeader) {
  AgeingState& ageing = clientFiles.ageing;
  const int period = DecodeAgeingHeader(oldHeader).currentPeriod;
  ageing.lastUsedRecord = clientFiles.key.topRecord + 1;
  ageing.inUseCount = ageing.lastUsedRecord - 2;
  clientFiles.files.SetBuffer(handle::kTemporaryAgeing, oldHeader);
  SetAgeingHeader(clientFiles, handle::kTemporaryAgeing, {ageing.lastUsedRecord, ageing.inUseCount, period});
  MarkCompactionUnfinished(clientFiles, handle::kTemporaryAgeing);
  return std::string(clientFiles.files.Buffer(handle::kTemporaryAgeing));
}

// The copy, built whole in memory and written in one call: the header, the
// bill-ending dates, and key record k's ageing record as record k + 1. The
// old records come in one read of the file up to the last one needed. The
// copy is a new, empty file, so the records no client gives rise to read as
// zero bytes whether they are written or not; the copy ends at its last
// client record, as a copy written record by record would.
void WriteCopy(ClientFiles& clientFiles, LongOperationNotices& notices) {
  const std::vector<ClientCopy> copies = ClientCopies(clientFiles, notices);
  int lastOldRecord = 2;
  int lastNewRecord = 2;
  for (const ClientCopy& copy : copies) {
    lastOldRecord = std::max(lastOldRecord, copy.oldRecordNo);
    lastNewRecord = std::max(lastNewRecord, CompactedAgeingRecordNo(copy.keyRecordNo));
  }
  const std::string old = clientFiles.files.ReadRecords(handle::kAgeing, 1, lastOldRecord);
  const auto record = [&old](int recordNo) { return RecordOfBlock(old, kAgeingRecordLength, recordNo - 1); };
  std::string copy(kAgeingRecordLength * static_cast<std::size_t>(lastNewRecord), '\0');
  const auto put = [&copy](int recordNo, std::string_view bytes) {
    copy.replace(kAgeingRecordLength * static_cast<std::size_t>(recordNo - 1), kAgeingRecordLength, bytes);
  };
  put(1, NewHeader(clientFiles, record(1)));
  put(2, record(2));
  for (const ClientCopy& client : copies)
    put(CompactedAgeingRecordNo(client.keyRecordNo), record(client.oldRecordNo));
  clientFiles.files.WriteRecords(handle::kTemporaryAgeing, 1, copy);
}

}  // namespace

void MarkCompactionUnfinished(ClientFiles& clientFiles, int handle) {
  std::string header(clientFiles.files.Buffer(handle));
  header[kMarkOffset] = kUnfinishedMark;
  clientFiles.files.SetBuffer(handle, header);
}

bool HeaderMarksUnfinishedCompaction(std::string_view header) {
  return header.size() > kMarkOffset && header[kMarkOffset] == kUnfinishedMark;
}

bool CompactionUnfinished(const ClientFiles& clientFiles) {
  return HeaderMarksUnfinishedCompaction(clientFiles.files.Buffer(handle::kAgeing));
}

void FinishCompaction(ClientFiles& clientFiles, AgeingSwap swap) {
  FileTable& files = clientFiles.files;
  // The swap that put the copy in place must last before any key record
  // points into the copy: a flush of the folder that failed, or a crash
  // before it, may have left it undone on the disk.
  if (swap != AgeingSwap::kLasting) FlushFolderOf(files, clientFiles.ClientFile(".AGE"));
  std::string keyRecords = ReadKeyRecords(clientFiles);
  int firstChanged = 0;
  int lastChanged = 0;
  for (int recordNo = 2; recordNo <= clientFiles.key.topRecord; ++recordNo) {
    const int ageingRecordNo = AgeingRecordNoIn(keyRecords, recordNo);
    if (ageingRecordNo < kFirstClientAgeingRecord || ageingRecordNo == CompactedAgeingRecordNo(recordNo))
      continue;
    files.SetFieldIn(handle::kKey, key_field::kAgeingRecordNo, keyRecords, recordNo - 2,
                     EncodeInt16(CompactedAgeingRecordNo(recordNo)));
    if (firstChanged == 0) firstChanged = recordNo;
    lastChanged = recordNo;
  }
  // One write from the first changed record to the last: the records between
  // that keep their number are written back as read, which leaves their bytes
  // as they were.
  if (firstChanged != 0) {
    const std::size_t length = kKeyRecordLength;
    files.WriteRecords(handle::kKey, firstChanged,
                       std::string_view(keyRecords)
                           .substr(length * static_cast<std::size_t>(firstChanged - 2),
                                   length * static_cast<std::size_t>(lastChanged - firstChanged + 1)));
  }
  // The key buffer holds the last key record as it stands now.
  if (!keyRecords.empty()) {
    files.SetBuffer(handle::kKey, std::string_view(keyRecords).substr(keyRecords.size() - kKeyRecordLength));
  }
  files.Sync(handle::kKey);
}

// The flush order: the copy whole, then its rename over the ageing file with
// the folder's flush, then the key records renumbered into the copy, then
// its header without the mark (FinishCompaction, OpenAgeingFile). The
// records of removed clients are left behind in the old file, which no key
// record leads into any more: nothing is released that a name still uses.
void CompactAgeingFile(ClientFiles& clientFiles, LongOperationNotices& notices) {
  notices.Begin(LongOperation::kCompaction);
  const std::string newFile = NewFileName(clientFiles);
  OpenNewFile(clientFiles, newFile);
  WriteCopy(clientFiles, notices);
  clientFiles.files.Sync(handle::kTemporaryAgeing);

  // No backup name: the rename replaces the old file in one step, so a
  // leftover ABBCCDD from an earlier failure is left alone and blocks nothing.
  clientFiles.files.Close(handle::kAgeing);
  clientFiles.files.Close(handle::kTemporaryAgeing);
  ReplaceFile(clientFiles.files, newFile, clientFiles.ClientFile(".AGE"));

  notices.End(LongOperation::kCompaction);
  OpenAgeingFile(clientFiles, notices, AgeingSwap::kLasting);
}

}  // namespace custaddr
