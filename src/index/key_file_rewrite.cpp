#include "index/key_file_rewrite.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "records/key_file.h"
#include "records/name_index.h"
#include "text/text.h"

namespace custaddr {

namespace {

constexpr std::string_view kTemporaryKeyFile = "TMPFLE";

bool KeyFileIsSorted(ClientFiles& clientFiles) {
  clientFiles.files.ReadRecord(handle::kKey, 1);
  return clientFiles.files.Field(handle::kKey, key_field::kSortFlag).starts_with(kSortedMark);
}

// The key records of the live names, unchanged, in index order. Removed
// entries are skipped wherever they stand, so a name sorting after the
// marker ("~", the upper half) is kept. The records come in one read of the
// key file from the lowest record wanted to the highest.
std::string LiveRecords(ClientFiles& clientFiles) {
  const NameIndex& index = clientFiles.nameIndex;
  std::vector<int> recordNos;
  for (int position = 1; position <= index.indexSize; ++position) {
    if (index[position].indexName != kRemovalMarker) recordNos.push_back(index[position].indexRecordNo);
  }
  if (recordNos.empty()) return {};
  const auto [lowest, highest] = std::minmax_element(recordNos.begin(), recordNos.end());
  const std::string records = clientFiles.files.ReadRecords(handle::kKey, *lowest, *highest - *lowest + 1);
  std::string live;
  live.reserve(kKeyRecordLength * recordNos.size());
  for (const int recordNo : recordNos) {
    live.append(records, kKeyRecordLength * static_cast<std::size_t>(recordNo - *lowest), kKeyRecordLength);
  }
  return live;
}

// A sibling program's "OK" in the old header survives the rewrite; this
// module never sets it itself.
bool OldHeaderHasOkMark(ClientFiles& clientFiles) {
  clientFiles.files.ReadRecord(handle::kKey, 1);
  return clientFiles.files.Field(handle::kKey, key_field::kOkMark) == "OK";
}

// The new header, built in the buffer of the temporary file.
std::string TemporaryHeader(ClientFiles& clientFiles, int topRecord) {
  FillNewKeyHeader(clientFiles, handle::kTemporaryKey, NumberToText(topRecord), topRecord);
  if (OldHeaderHasOkMark(clientFiles))
    clientFiles.files.SetField(handle::kTemporaryKey, key_field::kOkMark, "OK");
  return std::string(clientFiles.files.Buffer(handle::kTemporaryKey));
}

// TMPFLE starts as a new, empty file in the drive's folder: a leftover of an
// earlier attempt, or a link of that name, goes first, so the new key file
// holds nothing else and is written nowhere else. It is written in one call,
// its header and the live names' records together.
void WriteTemporaryKeyFile(ClientFiles& clientFiles) {
  clientFiles.files.Close(handle::kTemporaryKey);
  clientFiles.files.OpenNewRecordFile(handle::kTemporaryKey, clientFiles.DataFile(kTemporaryKeyFile),
                                      kKeyRecordLength);
  DefineKeyFields(clientFiles, handle::kTemporaryKey);
  const std::string live = LiveRecords(clientFiles);
  const int topRecord = static_cast<int>(live.size() / kKeyRecordLength) + 1;
  clientFiles.files.WriteRecords(handle::kTemporaryKey, 1, TemporaryHeader(clientFiles, topRecord) + live);
  clientFiles.files.Sync(handle::kTemporaryKey);
}

// One atomic replacement: the key file's name always holds a whole file, old
// or new, and a leftover ABABAB changes nothing.
void PutTemporaryFileInPlace(ClientFiles& clientFiles) {
  clientFiles.files.Close(handle::kTemporaryKey);
  clientFiles.files.Close(handle::kKey);
  ReplaceFile(clientFiles.files, clientFiles.DataFile(kTemporaryKeyFile), clientFiles.ClientFile(".KEY"));
}

}  // namespace

// The flush order: the new file whole, then its rename over the key file
// with the folder's flush. Only the key file changes: the removed names go
// with the old file, and what they used was released when they were
// removed, so nothing else has to last first.
void RewriteKeyFile(ClientFiles& clientFiles, LongOperationNotices& notices) {
  if (KeyFileIsSorted(clientFiles)) return;
  notices.Begin(LongOperation::kRewrite);
  WriteTemporaryKeyFile(clientFiles);
  PutTemporaryFileInPlace(clientFiles);
  notices.End(LongOperation::kRewrite);
  clientFiles.files.CloseAll();
}

}  // namespace custaddr
