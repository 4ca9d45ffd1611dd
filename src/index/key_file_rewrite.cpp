#include "index/key_file_rewrite.h"

#include <string>
#include <string_view>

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

// Copies the live names' records, unchanged, to records 2, 3, ... of the
// temporary file in index order. Removed entries are skipped wherever they
// stand, so a name sorting after the marker ("~", the upper half) is kept.
int CopyLiveRecords(Module& module) {
  const NameIndex& index = module.nameIndex;
  int copied = 0;
  for (int position = 1; position <= index.indexSize; ++position) {
    if (index[position].indexName == kRemovalMarker) continue;
    module.files.ReadRecord(handle::kKey, index[position].indexRecordNo);
    module.files.SetBuffer(handle::kTemporaryKey, module.files.Buffer(handle::kKey));
    ++copied;
    module.files.WriteRecord(handle::kTemporaryKey, copied + 1);
  }
  return copied;
}

// A sibling program's "OK" in the old header survives the rewrite; this
// module never sets it itself.
bool OldHeaderHasOkMark(Module& module) {
  module.files.ReadRecord(handle::kKey, 1);
  return module.files.Field(handle::kKey, key_field::kOkMark) == "OK";
}

void WriteTemporaryHeader(Module& module, int topRecord) {
  FillNewKeyHeader(module, handle::kTemporaryKey, NumberToText(topRecord), topRecord);
  if (OldHeaderHasOkMark(module)) module.files.SetField(handle::kTemporaryKey, key_field::kOkMark, "OK");
  module.files.WriteRecord(handle::kTemporaryKey, 1);
}

// TMPFLE starts as a new, empty file in the drive's folder: a leftover of an
// earlier attempt, or a link of that name, goes first, so the new key file
// holds nothing else and is written nowhere else.
void WriteTemporaryKeyFile(Module& module) {
  module.files.Close(handle::kTemporaryKey);
  module.files.OpenNewRecordFile(handle::kTemporaryKey, module.DataFile(kTemporaryKeyFile), kKeyRecordLength);
  DefineKeyFields(module, handle::kTemporaryKey);
  const int copied = CopyLiveRecords(module);
  WriteTemporaryHeader(module, copied + 1);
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
  module.rewriteOnExit = false;
}

}  // namespace custaddr
