#include "records/address_file.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/text.h"
#include "files/encoding.h"
#include "run/name_index.h"

namespace custaddr {

namespace {

constexpr int kUnusedHeaderFields[] = {address_field::kAddress2, address_field::kAddress3,
                                       address_field::kAddress4};

struct AddressHeader {
  int topRecord = 0;
  int addressCount = 0;
};

int ReadNumberField(const Module& module, int fieldNo) {
  return DecodeCounter(module.files.Field(handle::kAddress, fieldNo));
}

AddressHeader ReadHeader(Module& module) {
  module.files.ReadRecord(handle::kAddress, 1);
  return {ReadNumberField(module, address_field::kTopRecord),
          ReadNumberField(module, address_field::kAddressCount)};
}

// Sets the two counters into the buffer, which holds the header, and writes
// it; the unused fields keep whatever they hold.
void WriteHeader(Module& module, const AddressHeader& header) {
  module.files.SetField(handle::kAddress, address_field::kTopRecord, NumberToText(header.topRecord));
  module.files.SetField(handle::kAddress, address_field::kAddressCount, NumberToText(header.addressCount));
  module.files.WriteRecord(handle::kAddress, 1);
}

bool IsRemoved(const Module& module) {
  return MarksRemovedAddress(module.files.Field(handle::kAddress, address_field::kName));
}

// The lowest-numbered removed record from 2 to top, or 0; a record beyond
// the last valid number is no address a billing name can point to. Leaves
// the last record read in the buffer.
int FindRemovedRecord(Module& module, int topRecord) {
  const int lastRecord = std::min(topRecord, kLastAddressRecord);
  for (int recordNo = kFirstAddressRecord; recordNo <= lastRecord; ++recordNo) {
    module.files.ReadRecord(handle::kAddress, recordNo);
    if (IsRemoved(module)) return recordNo;
  }
  return 0;
}

// Hands out the lowest-numbered removed record when the counts say there may
// be one; 0 when there is none. The buffer holds the header again afterwards.
int ReuseRemovedRecord(Module& module, const AddressHeader& header) {
  if (header.addressCount + 1 >= header.topRecord) return 0;
  const std::string headerBytes(module.files.Buffer(handle::kAddress));
  const int removedRecord = FindRemovedRecord(module, header.topRecord);
  module.files.SetBuffer(handle::kAddress, headerBytes);
  if (removedRecord == 0) return 0;
  WriteHeader(module, {header.topRecord, header.addressCount + 1});
  return removedRecord;
}

// Beyond record 10000 a billing name's address reads as damaged: the file
// is full there.
int AppendRecord(Module& module, const AddressHeader& header) {
  if (header.topRecord >= kLastAddressRecord) return kNoAddressRecord;
  const AddressHeader grown{header.topRecord + 1, header.addressCount + 1};
  WriteHeader(module, grown);
  return grown.topRecord;
}

}  // namespace

void OpenAddressFile(Module& module) {
  module.files.Close(handle::kAddress);
  module.files.OpenRecordFile(handle::kAddress, module.ClientFile(".ADD"), kAddressRecordLength);
  module.files.DefineFields(handle::kAddress, FieldWidths(kAddressLayout));
}

bool MarksRemovedAddress(std::string_view nameLine) { return nameLine.starts_with(kRemovalMarker); }

int ReadAddressTopRecord(Module& module) { return ReadHeader(module).topRecord; }

void CreateAddressHeader(Module& module) {
  for (const int fieldNo : kUnusedHeaderFields)
    module.files.SetField(handle::kAddress, fieldNo, NumberToText(0));
  WriteHeader(module, {1, 0});
}

void AlignAddressHeader(Module& module, int keyTopRecord) {
  const AddressHeader header = ReadHeader(module);
  if (keyTopRecord <= header.topRecord) return;
  WriteHeader(module, {keyTopRecord, keyTopRecord - 1});
}

int AllocateAddressRecord(Module& module, int keyTopRecord) {
  const AddressHeader header = ReadHeader(module);
  // A key file ahead of the address file means its newest names have no
  // address of their own here: jump past them without looking for removed records.
  if (keyTopRecord > header.topRecord) return AppendRecord(module, {keyTopRecord, keyTopRecord - 1});
  const int reused = ReuseRemovedRecord(module, header);
  if (reused != 0) return reused;
  return AppendRecord(module, header);
}

void ReleaseAddressRecord(Module& module, int recordNo) {
  module.files.ReadRecord(handle::kAddress, recordNo);
  module.files.SetField(handle::kAddress, address_field::kName, kRemovalMarker);
  module.files.WriteRecord(handle::kAddress, recordNo);
  const AddressHeader header = ReadHeader(module);
  WriteHeader(module, {header.topRecord, header.addressCount - 1});
}

}  // namespace custaddr
