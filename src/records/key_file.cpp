#include "records/key_file.h"

#include <string>
#include <vector>

#include "console/dos_error.h"
#include "console/text.h"
#include "files/encoding.h"

namespace custaddr {

namespace {

// BASIC's "subscript out of range": the index array has no room for the entry.
constexpr int kSubscriptOutOfRange = 9;

// A key file written elsewhere may claim more names than the index has
// positions; stopping here keeps the error trap in charge.
void ThrowIfIndexFull(int position) {
  if (position > NameIndex::kLastPosition) throw DosError(kSubscriptOutOfRange, "no room in the name index");
}

void MarkUnsorted(Module& module) {
  module.files.SetField(handle::kKey, key_field::kSortFlag, std::string(1, kUnsortedMark));
  module.files.WriteRecord(handle::kKey, 1);
  module.nameIndex.indexSortState = kUnsortedMark;
}

}  // namespace

int PeriodSummaryPointer(const Module& module) {
  const int period = module.ageing.currentPeriod;
  const int fieldNo =
      period >= 1 && period <= 4 ? SummaryRecordNoField(period) : key_field::kSummaryRecordNo1;
  return DecodeInt16(module.files.Field(handle::kKey, fieldNo));
}

void SetSummaryPointers(Module& module, int value) {
  for (int period = 1; period <= 4; ++period)
    module.files.SetField(handle::kKey, SummaryRecordNoField(period), EncodeInt16(value));
}

void DefineKeyFields(Module& module, int fileHandle) {
  module.files.DefineFields(fileHandle, FieldWidths(kKeyLayout));
}

void OpenKeyFile(Module& module) {
  module.files.Close(handle::kKey);
  module.files.OpenRecordFile(handle::kKey, module.ClientFile(".KEY"), kKeyRecordLength);
  DefineKeyFields(module, handle::kKey);
}

void ReadKeyHeader(Module& module) {
  module.files.ReadRecord(handle::kKey, 1);
  module.key.recordsInUse = DecodeCounter(module.files.Field(handle::kKey, key_field::kRecordsInUse));
  module.key.topRecord = DecodeInt16(module.files.Field(handle::kKey, key_field::kTopRecord));
  module.nameIndex.indexSortState = module.files.Field(handle::kKey, key_field::kSortFlag).front();
}

void CheckKeyTopRecord(const Module& module) { ThrowIfIndexFull(module.key.topRecord - 1); }

void FillNewKeyHeader(Module& module, int fileHandle, std::string_view recordsInUse, int topRecord) {
  FileTable& files = module.files;
  for (int fieldNo = key_field::kSortFlag; fieldNo <= key_field::kOkMark; ++fieldNo) {
    files.SetField(fileHandle, fieldNo, EncodeInt16(0));
  }
  files.SetField(fileHandle, key_field::kRecordsInUse, recordsInUse);
  files.SetField(fileHandle, key_field::kTopRecord, EncodeInt16(topRecord));
  files.SetField(fileHandle, key_field::kSortFlag, std::string(1, kSortedMark));
  files.SetField(fileHandle, key_field::kReLine, std::string(1, '\0'));
  files.SetField(fileHandle, key_field::kAgeingRecordNo, EncodeInt16(0));
  files.SetField(fileHandle, key_field::kRateVersion, " ");
}

void CreateKeyHeader(Module& module) {
  // The first header holds "1" without the blank NumberToText puts in front;
  // the sibling programs read both the same.
  FillNewKeyHeader(module, handle::kKey, "1", 1);
  module.files.WriteRecord(handle::kKey, 1);
  module.key.topRecord = 1;
  module.key.recordsInUse = 1;
  module.nameIndex.indexSize = 0;
}

void LoadNameIndex(Module& module) {
  const int topRecord = module.key.topRecord;
  ThrowIfIndexFull(topRecord - 1);
  NameIndex& index = module.nameIndex;
  const int names = topRecord > 1 ? topRecord - 1 : 0;
  // One read of records 2..topRecord; the key buffer then holds the last of them.
  const std::string records = module.files.ReadRecords(handle::kKey, 2, names);
  for (int position = 1; position <= names; ++position) {
    const std::string_view name =
        module.files.FieldIn(handle::kKey, key_field::kBillingName, records, position - 1);
    index[position] = {IndexName(name), position + 1};
  }
  index.indexSize = names;
}

void UpdateKeyHeader(Module& module, int recordsInUse, int topRecord) {
  module.files.ReadRecord(handle::kKey, 1);
  module.files.SetField(handle::kKey, key_field::kRecordsInUse, NumberToText(recordsInUse));
  module.files.SetField(handle::kKey, key_field::kTopRecord, EncodeInt16(topRecord));
  MarkUnsorted(module);
  module.key.recordsInUse = recordsInUse;
  module.key.topRecord = topRecord;
}

void MarkKeyFileUnsorted(Module& module) {
  module.files.ReadRecord(handle::kKey, 1);
  MarkUnsorted(module);
}

void AppendKeyRecord(Module& module) {
  NameIndex& index = module.nameIndex;
  const int position = index.indexSize + 1;
  ThrowIfIndexFull(position);
  const int recordNo = module.key.topRecord + 1;
  module.files.WriteRecord(handle::kKey, recordNo);
  // The record lasts before the header's topRecord takes it in.
  module.files.Sync(handle::kKey);
  index[position] = {module.files.Field(handle::kKey, key_field::kBillingName), recordNo};
  index.indexSize = position;
  UpdateKeyHeader(module, module.key.recordsInUse + 1, recordNo);
}

}  // namespace custaddr
