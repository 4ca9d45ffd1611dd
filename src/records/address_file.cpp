#include "records/address_file.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "files/encoding.h"
#include "records/name_index.h"
#include "text/text.h"

namespace custaddr {

namespace {

constexpr int kUnusedHeaderFields[] = {address_field::kAddress2, address_field::kAddress3,
                                       address_field::kAddress4};

std::string_view AddressField(std::string_view record, int fieldNo) {
  return FieldOf(record, kAddressLayout, fieldNo);
}

AddressHeaderFields ReadHeader(ClientFiles& clientFiles) {
  clientFiles.files.ReadRecord(handle::kAddress, 1);
  return DecodeAddressHeader(clientFiles.files.Buffer(handle::kAddress));
}

// Sets the two counters into the buffer, which holds the header, and writes
// it; the unused fields keep whatever they hold.
void WriteHeader(ClientFiles& clientFiles, const AddressHeaderFields& header) {
  clientFiles.files.SetField(handle::kAddress, address_field::kTopRecord, NumberToText(header.topRecord));
  clientFiles.files.SetField(handle::kAddress, address_field::kAddressCount,
                             NumberToText(header.addressCount));
  clientFiles.files.WriteRecord(handle::kAddress, 1);
}

bool IsRemoved(const ClientFiles& clientFiles) {
  return MarksRemovedAddress(clientFiles.files.Field(handle::kAddress, address_field::kName));
}

// The lowest-numbered removed record from `from` to top, or 0; a record
// beyond the last valid number is no address a billing name can point to.
// Leaves the last record read in the buffer.
int FindRemovedRecord(ClientFiles& clientFiles, int topRecord, int from) {
  const int lastRecord = std::min(topRecord, kLastAddressRecord);
  for (int recordNo = from; recordNo <= lastRecord; ++recordNo) {
    clientFiles.files.ReadRecord(handle::kAddress, recordNo);
    if (IsRemoved(clientFiles)) return recordNo;
  }
  return 0;
}

// The lowest-numbered removed record when the counts say there may be one;
// 0 when there is none. The buffer holds what it held again afterwards.
int RemovedRecord(ClientFiles& clientFiles, const AddressHeaderFields& header, int from) {
  if (header.addressCount + 1 >= header.topRecord) return 0;
  const std::string bufferBytes(clientFiles.files.Buffer(handle::kAddress));
  const int removedRecord = FindRemovedRecord(clientFiles, header.topRecord, from);
  clientFiles.files.SetBuffer(handle::kAddress, bufferBytes);
  return removedRecord;
}

// A record handed out and the header's counts with it.
struct CountedHandOut {
  AddressHandOut handOut;
  AddressHeaderFields header;
};

// Beyond record 10000 a billing name's address reads as damaged: the file
// is full there, and the counts stay as they are.
CountedHandOut Appended(const AddressHeaderFields& from, const AddressHeaderFields& header) {
  if (from.topRecord >= kLastAddressRecord) return {{kNoAddressRecord, false}, header};
  return {{from.topRecord + 1, false}, {from.topRecord + 1, from.addressCount + 1}};
}

}  // namespace

AddressHeaderFields DecodeAddressHeader(std::string_view record) {
  return {DecodeCounter(AddressField(record, address_field::kTopRecord)),
          DecodeCounter(AddressField(record, address_field::kAddressCount))};
}

AddressRecordFields DecodeAddressRecord(std::string_view record) {
  return {AddressField(record, address_field::kName),
          {AddressField(record, address_field::kAddress1), AddressField(record, address_field::kAddress2),
           AddressField(record, address_field::kAddress3), AddressField(record, address_field::kAddress4)}};
}

void EncodeAddressRecord(const AddressRecordFields& fields, std::span<char, kAddressRecordLength> record) {
  std::fill(record.begin(), record.end(), ' ');
  PutTextField(record, kAddressLayout, address_field::kName, fields.name);
  for (int line = 0; line < 4; ++line)
    PutTextField(record, kAddressLayout, address_field::kAddress1 + line,
                 fields.lines[static_cast<std::size_t>(line)]);
}

void OpenAddressFile(ClientFiles& clientFiles) {
  clientFiles.files.Close(handle::kAddress);
  clientFiles.files.OpenRecordFile(handle::kAddress, clientFiles.ClientFile(".ADD"), kAddressRecordLength);
  clientFiles.files.DefineFields(handle::kAddress, FieldWidths(kAddressLayout));
}

bool MarksRemovedAddress(std::string_view nameLine) { return nameLine.starts_with(kRemovalMarker); }

int ReadAddressTopRecord(ClientFiles& clientFiles) { return ReadHeader(clientFiles).topRecord; }

void CreateAddressHeader(ClientFiles& clientFiles) {
  for (const int fieldNo : kUnusedHeaderFields)
    clientFiles.files.SetField(handle::kAddress, fieldNo, NumberToText(0));
  WriteHeader(clientFiles, {1, 0});
}

void AlignAddressHeader(ClientFiles& clientFiles, int keyTopRecord) {
  const AddressHeaderFields header = ReadHeader(clientFiles);
  if (keyTopRecord <= header.topRecord) return;
  WriteHeader(clientFiles, {keyTopRecord, keyTopRecord - 1});
}

int AllocateAddressRecord(ClientFiles& clientFiles, int keyTopRecord) {
  return HandOutAddressRecord(clientFiles, keyTopRecord).recordNo;
}

namespace {

// HandOutAddressRecord with the search for a removed record starting at
// `searchFrom`, which it moves past the records it has looked at.
CountedHandOut HandOutFrom(ClientFiles& clientFiles, const AddressHeaderFields& header, int keyTopRecord,
                           int& searchFrom) {
  // A key file ahead of the address file means its newest names have no
  // address of their own here: jump past them without looking for removed records.
  if (keyTopRecord > header.topRecord) return Appended({keyTopRecord, keyTopRecord - 1}, header);
  if (const int reused = RemovedRecord(clientFiles, header, searchFrom); reused != 0) {
    searchFrom = reused + 1;
    return {{reused, true}, {header.topRecord, header.addressCount + 1}};
  }
  // Searched up to the top in vain: what is appended from here is in use.
  if (header.addressCount + 1 < header.topRecord) searchFrom = std::max(searchFrom, header.topRecord + 1);
  return Appended(header, header);
}

}  // namespace

AddressHandOut HandOutAddressRecord(ClientFiles& clientFiles, int keyTopRecord) {
  int searchFrom = kFirstAddressRecord;
  const CountedHandOut counted = HandOutFrom(clientFiles, ReadHeader(clientFiles), keyTopRecord, searchFrom);
  if (counted.handOut.recordNo != kNoAddressRecord) WriteHeader(clientFiles, counted.header);
  return counted.handOut;
}

AddressHandOut AddressRecordAllocator::HandOut(int keyTopRecord) {
  if (!header_) {
    header_ = ReadHeader(clientFiles_);
    headerBytes_ = clientFiles_.files.Buffer(handle::kAddress);
  }
  const CountedHandOut counted = HandOutFrom(clientFiles_, *header_, keyTopRecord, searchFrom_);
  if (counted.handOut.recordNo == kNoAddressRecord) return counted.handOut;
  header_ = counted.header;
  counted_ = true;
  return counted.handOut;
}

void AddressRecordAllocator::WriteCounts() {
  if (!counted_) return;
  clientFiles_.files.SetBuffer(handle::kAddress, headerBytes_);
  WriteHeader(clientFiles_, *header_);
  counted_ = false;
}

void ReleaseAddressRecord(ClientFiles& clientFiles, int recordNo) {
  MarkAddressRemoved(clientFiles, recordNo);
  // The mark lasts before the count drops: a count below the records not
  // marked would say the file holds fewer addresses than it does.
  clientFiles.files.Sync(handle::kAddress);
  LowerAddressCount(clientFiles, 1);
}

void MarkAddressRemoved(ClientFiles& clientFiles, int recordNo) {
  clientFiles.files.ReadRecord(handle::kAddress, recordNo);
  clientFiles.files.SetField(handle::kAddress, address_field::kName, kRemovalMarker);
  clientFiles.files.WriteRecord(handle::kAddress, recordNo);
}

void LowerAddressCount(ClientFiles& clientFiles, int released) {
  const AddressHeaderFields header = ReadHeader(clientFiles);
  WriteHeader(clientFiles, {header.topRecord, header.addressCount - released});
}

}  // namespace custaddr
