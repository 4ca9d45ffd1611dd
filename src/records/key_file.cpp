#include "records/key_file.h"

#include <string>
#include <vector>

#include "files/encoding.h"
#include "text/dos_error.h"
#include "text/text.h"

namespace custaddr {

namespace {

// BASIC's "subscript out of range": the index array has no room for the entry.
constexpr int kSubscriptOutOfRange = 9;

// A key file written elsewhere may claim more names than the index has
// positions; stopping here keeps the error trap in charge.
void ThrowIfIndexFull(int position) {
  if (position > NameIndex::kLastPosition) throw DosError(kSubscriptOutOfRange, "no room in the name index");
}

std::string_view KeyField(std::string_view record, int fieldNo) {
  return FieldOf(record, kKeyLayout, fieldNo);
}

void MarkUnsorted(ClientFiles& clientFiles) {
  clientFiles.files.SetField(handle::kKey, key_field::kSortFlag, std::string(1, kUnsortedMark));
  clientFiles.files.WriteRecord(handle::kKey, 1);
  clientFiles.nameIndex.indexSortState = kUnsortedMark;
}

}  // namespace

KeyHeaderFields DecodeKeyHeader(std::string_view record) {
  return {DecodeCounter(KeyField(record, key_field::kRecordsInUse)),
          DecodeInt16(KeyField(record, key_field::kTopRecord)),
          KeyField(record, key_field::kSortFlag).front()};
}

KeyRecordFields DecodeKeyRecord(std::string_view record) {
  KeyRecordFields fields;
  fields.billingName = KeyField(record, key_field::kBillingName);
  fields.addressRecordNo = DecodeInt16(KeyField(record, key_field::kAddressRecordNo));
  for (int period = 1; period <= kPeriodCount; ++period) {
    fields.summaryRecordNos[static_cast<std::size_t>(period - 1)] =
        DecodeInt16(KeyField(record, SummaryRecordNoField(period)));
  }
  fields.reLine = KeyField(record, key_field::kReLine);
  fields.ageingRecordNo = DecodeInt16(KeyField(record, key_field::kAgeingRecordNo));
  fields.rateVersion = KeyField(record, key_field::kRateVersion);
  return fields;
}

void EncodeKeyRecord(const KeyRecordFields& fields, std::string& records) {
  // From blanks, so each text only needs its bytes copied, cut to the width.
  const std::size_t start = records.size();
  records.append(kKeyRecordLength, ' ');
  const std::span<char> record(records.data() + start, kKeyRecordLength);
  const auto at = [record](int fieldNo) { return FieldStart(record, kKeyLayout, fieldNo); };
  PutTextField(record, kKeyLayout, key_field::kBillingName, fields.billingName);
  EncodeInt16At(at(key_field::kAddressRecordNo), fields.addressRecordNo);
  for (int period = 1; period <= kPeriodCount; ++period)
    EncodeInt16At(at(SummaryRecordNoField(period)),
                  fields.summaryRecordNos[static_cast<std::size_t>(period - 1)]);
  PutTextField(record, kKeyLayout, key_field::kReLine, fields.reLine);
  EncodeInt16At(at(key_field::kAgeingRecordNo), fields.ageingRecordNo);
  PutTextField(record, kKeyLayout, key_field::kRateVersion, fields.rateVersion);
}

int PeriodSummaryPointer(const ClientFiles& clientFiles) {
  const int fieldNo = SummaryRecordNoField(PeriodInForce(clientFiles.ageing.currentPeriod));
  return DecodeInt16(clientFiles.files.Field(handle::kKey, fieldNo));
}

void DefineKeyFields(ClientFiles& clientFiles, int fileHandle) {
  clientFiles.files.DefineFields(fileHandle, FieldWidths(kKeyLayout));
}

void OpenKeyFile(ClientFiles& clientFiles) {
  clientFiles.files.Close(handle::kKey);
  clientFiles.files.OpenRecordFile(handle::kKey, clientFiles.ClientFile(".KEY"), kKeyRecordLength);
  DefineKeyFields(clientFiles, handle::kKey);
}

void OpenAndLockKeyFile(ClientFiles& clientFiles) {
  OpenKeyFile(clientFiles);
  clientFiles.files.Lock(handle::kKey);
}

void ReadKeyHeader(ClientFiles& clientFiles) {
  clientFiles.files.ReadRecord(handle::kKey, 1);
  const KeyHeaderFields header = DecodeKeyHeader(clientFiles.files.Buffer(handle::kKey));
  clientFiles.key = {header.recordsInUse, header.topRecord};
  clientFiles.nameIndex.indexSortState = header.sortFlag;
}

void CheckKeyTopRecord(const ClientFiles& clientFiles) { ThrowIfIndexFull(clientFiles.key.topRecord - 1); }

void FillNewKeyHeader(ClientFiles& clientFiles, int fileHandle, std::string_view recordsInUse,
                      int topRecord) {
  FileTable& files = clientFiles.files;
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

void CreateKeyHeader(ClientFiles& clientFiles) {
  // The first header holds "1" without the blank NumberToText puts in front;
  // the sibling programs read both the same.
  FillNewKeyHeader(clientFiles, handle::kKey, "1", 1);
  clientFiles.files.WriteRecord(handle::kKey, 1);
  clientFiles.key.topRecord = 1;
  clientFiles.key.recordsInUse = 1;
  clientFiles.nameIndex.indexSize = 0;
}

void LoadNameIndex(ClientFiles& clientFiles) {
  const int topRecord = clientFiles.key.topRecord;
  ThrowIfIndexFull(topRecord - 1);
  NameIndex& index = clientFiles.nameIndex;
  const int names = topRecord > 1 ? topRecord - 1 : 0;
  // One read of records 2..topRecord; the key buffer then holds the last of them.
  const std::string records = clientFiles.files.ReadRecords(handle::kKey, 2, names);
  for (int position = 1; position <= names; ++position) {
    const KeyRecordFields record = DecodeKeyRecord(RecordOfBlock(records, kKeyRecordLength, position - 1));
    index[position] = {IndexName(record.billingName), position + 1};
  }
  index.indexSize = names;
}

void UpdateKeyHeader(ClientFiles& clientFiles, int recordsInUse, int topRecord) {
  clientFiles.files.ReadRecord(handle::kKey, 1);
  clientFiles.files.SetField(handle::kKey, key_field::kRecordsInUse, NumberToText(recordsInUse));
  clientFiles.files.SetField(handle::kKey, key_field::kTopRecord, EncodeInt16(topRecord));
  MarkUnsorted(clientFiles);
  clientFiles.key.recordsInUse = recordsInUse;
  clientFiles.key.topRecord = topRecord;
}

void MarkKeyFileUnsorted(ClientFiles& clientFiles) {
  clientFiles.files.ReadRecord(handle::kKey, 1);
  MarkUnsorted(clientFiles);
}

void AppendKeyRecords(ClientFiles& clientFiles, std::string_view records) {
  if (records.empty()) return;
  if (records.size() % kKeyRecordLength != 0)
    throw DosError(dos_error::kIllegalFunctionCall, "a part of a key record");
  NameIndex& index = clientFiles.nameIndex;
  const int added = static_cast<int>(records.size() / kKeyRecordLength);
  ThrowIfIndexFull(index.indexSize + added);
  FileTable& files = clientFiles.files;
  const int firstRecord = clientFiles.key.topRecord + 1;
  for (int i = 0; i < added; ++i) {
    files.SetBuffer(handle::kKey, RecordOfBlock(records, kKeyRecordLength, i));
    files.WriteRecord(handle::kKey, firstRecord + i);
  }
  files.SyncChanged();
  for (int i = 0; i < added; ++i) {
    const std::string_view billingName =
        KeyField(RecordOfBlock(records, kKeyRecordLength, i), key_field::kBillingName);
    index[index.indexSize + 1 + i] = {IndexName(billingName), firstRecord + i};
  }
  index.indexSize += added;
  UpdateKeyHeader(clientFiles, clientFiles.key.recordsInUse + added, firstRecord + added - 1);
}

}  // namespace custaddr
