#include "index/key_file_rewrite.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_lines.h"
#include "console/text.h"
#include "files/file_system.h"
#include "records/key_file.h"
#include "run/name_index.h"

namespace custaddr {

namespace {

constexpr std::string_view kTemporaryKeyFile = "TMPFLE";

bool KeyFileIsSorted(Module& module) {
  module.files.ReadRecord(handle::kKey, 1);
  return module.files.Field(handle::kKey, key_field::kSortFlag).starts_with(kSortedMark);
}

// The key records of the live names, unchanged, in index order. Removed
// entries are skipped wherever they stand, so a name sorting after the
// marker ("~", the upper half) is kept. The records come in one read of the
// key file from the lowest record wanted to the highest.
std::string LiveRecords(Module& module) {
  const NameIndex& index = module.nameIndex;
  std::vector<int> recordNos;
  for (int position = 1; position <= index.indexSize; ++position) {
    if (index[position].indexName != kRemovalMarker) recordNos.push_back(index[position].indexRecordNo);
  }
  if (recordNos.empty()) return {};
  const auto [lowest, highest] = std::minmax_element(recordNos.begin(), recordNos.end());
  const std::string records = module.files.ReadRecords(handle::kKey, *lowest, *highest - *lowest + 1);
  std::string live;
  live.reserve(kKeyRecordLength * recordNos.size());
  for (const int recordNo : recordNos) {
    live.append(records, kKeyRecordLength * static_cast<std::size_t>(recordNo - *lowest), kKeyRecordLength);
  }
  return live;
}

// A sibling program's "OK" in the old header survives the rewrite; this
// module never sets it itself.
bool OldHeaderHasOkMark(Module& module) {
  module.files.ReadRecord(handle::kKey, 1);
  return module.files.Field(handle::kKey, key_field::kOkMark) == "OK";
}

// The new header, built in the buffer of the temporary file.
std::string TemporaryHeader(Module& module, int topRecord) {
  FillNewKeyHeader(module, handle::kTemporaryKey, NumberToText(topRecord), topRecord);
  if (OldHeaderHasOkMark(module)) module.files.SetField(handle::kTemporaryKey, key_field::kOkMark, "OK");
  return std::string(module.files.Buffer(handle::kTemporaryKey));
}

// TMPFLE starts as a new, empty file in the drive's folder: a leftover of an
// earlier attempt, or a link of that name, goes first, so the new key file
// holds nothing else and is written nowhere else. It is written in one call,
// its header and the live names' records together.
void WriteTemporaryKeyFile(Module& module) {
  module.files.Close(handle::kTemporaryKey);
  module.files.OpenNewRecordFile(handle::kTemporaryKey, module.DataFile(kTemporaryKeyFile), kKeyRecordLength);
  DefineKeyFields(module, handle::kTemporaryKey);
  const std::string live = LiveRecords(module);
  const int topRecord = static_cast<int>(live.size() / kKeyRecordLength) + 1;
  module.files.WriteRecords(handle::kTemporaryKey, 1, TemporaryHeader(module, topRecord) + live);
  module.files.Sync(handle::kTemporaryKey);
}

// One atomic replacement: the key file's name always holds a whole file, old
// or new, and a leftover ABABAB changes nothing.
void PutTemporaryFileInPlace(Module& module) {
  module.files.Close(handle::kTemporaryKey);
  module.files.Close(handle::kKey);
  ReplaceFile(module.files, module.DataFile(kTemporaryKeyFile), module.ClientFile(".KEY"));
}

}  // namespace

void RewriteKeyFile(Module& module) {
  if (KeyFileIsSorted(module)) return;
  Screen& screen = module.screen();
  PrintBlankLine(screen);
  PrintZoneLine(screen, " --- NOW WRITING SORTED FILE TO DISK ---");
  PrintZoneLine(screen, "--- THIS MAY TAKE A WHILE, PLEASE WAIT ---");
  module.console.ShowNow();

  WriteTemporaryKeyFile(module);
  PutTemporaryFileInPlace(module);

  screen.ClearScreen();
  PrintBlankLine(screen);
  PrintZoneLine(screen, " --- NEW FILE WRITTEN ---");
  module.files.CloseAll();
}

}  // namespace custaddr
