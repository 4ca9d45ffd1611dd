#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/client_files.h"
#include "records/record_layout.h"

namespace custaddr {

// The address file, ".ADD" on handle 1, records of 128 bytes. Record 1 is the
// header; records 2 and up hold one postal address each. Both share the five
// field positions of kAddressLayout, all text padded with blanks.
//
// A removed address has the removal marker at the start of its name line; its
// address lines keep their text until the record is handed out again.
inline constexpr std::size_t kAddressRecordLength = 128;

// clang-format off
inline constexpr FieldLayout kAddressLayout[] = {
    // offset, width, address record, header
    {0, 28, "name", "topRecord (number text)"},
    {28, 25, "address1", "addressCount (number text)"},
    {53, 25, "address2", "unused (\" 0\")"},
    {78, 25, "address3", "unused (\" 0\")"},
    {103, 25, "address4", "unused (\" 0\")"},
};
// clang-format on
static_assert(FieldsFillRecord(kAddressLayout, kAddressRecordLength));
inline constexpr int kFirstAddressRecord = 2;
inline constexpr int kLastAddressRecord = 10000;
// Whether a key record may name this address record: 2..10000; any other
// number marks a damaged entry.
constexpr bool IsAddressRecordNo(int recordNo) {
  return recordNo >= kFirstAddressRecord && recordNo <= kLastAddressRecord;
}
// What AllocateAddressRecord gives when no record can be handed out.
inline constexpr int kNoAddressRecord = 0;
inline constexpr int kNameLineWidth = 28;
inline constexpr int kAddressLineWidth = 25;

namespace address_field {
inline constexpr int kName = 1;
inline constexpr int kAddress1 = 2;
inline constexpr int kAddress2 = 3;
inline constexpr int kAddress3 = 4;
inline constexpr int kAddress4 = 5;
// Header fields.
inline constexpr int kTopRecord = 1;
inline constexpr int kAddressCount = 2;
}  // namespace address_field

// The fields of a header and of an address record, decoded from a whole
// record's bytes; the header's numbers are counters (DecodeCounter), the
// texts views of the bytes.
struct AddressHeaderFields {
  int topRecord = 0;
  int addressCount = 0;
};
AddressHeaderFields DecodeAddressHeader(std::string_view record);

struct AddressRecordFields {
  std::string_view name;
  std::array<std::string_view, 4> lines;
};
AddressRecordFields DecodeAddressRecord(std::string_view record);
// The 128 bytes of an address record holding the fields, written into
// `record`: each text padded with blanks or cut to its width, as SetField
// writes it into the address buffer.
void EncodeAddressRecord(const AddressRecordFields& fields, std::span<char, kAddressRecordLength> record);

// Closes handle 1 and opens the address file there with its five fields.
void OpenAddressFile(ClientFiles& clientFiles);
// Reads record 1; its topRecord as a whole number (0 for an empty file).
int ReadAddressTopRecord(ClientFiles& clientFiles);
// Writes the header of an empty file: topRecord " 1", everything else " 0".
void CreateAddressHeader(ClientFiles& clientFiles);
// Raises the header to the key file's topRecord when the key file is ahead.
void AlignAddressHeader(ClientFiles& clientFiles, int keyTopRecord);
// Whether a name line marks its record removed: such a line may only be
// stored by a removal, never typed for a client.
bool MarksRemovedAddress(std::string_view nameLine);
// The record number for a new address: the first removed record up to
// record 10000, or a new one at the end. Only the header is written; the
// caller fills and writes the record. kNoAddressRecord, and nothing written,
// when the file has no record left to hand out.
int AllocateAddressRecord(ClientFiles& clientFiles, int keyTopRecord);
// The same, saying whether the record was a removed one handed out again.
struct AddressHandOut {
  int recordNo = kNoAddressRecord;
  bool reused = false;
};
AddressHandOut HandOutAddressRecord(ClientFiles& clientFiles, int keyTopRecord);
// Hands out the address records of new clients one after another, each as
// HandOutAddressRecord would, in one pass over the removed records: the
// search goes on after the record handed out last, as every record below it
// is in use, or handed out to a client whose lines are still to come. The
// header is read at the first hand-out and its counts are kept here: one
// write of WriteCounts counts every record handed out.
class AddressRecordAllocator {
 public:
  explicit AddressRecordAllocator(ClientFiles& clientFiles) : clientFiles_(clientFiles) {}
  AddressHandOut HandOut(int keyTopRecord);
  // Writes the header with the counts of the records handed out since the
  // last call; nothing when none was.
  void WriteCounts();

 private:
  ClientFiles& clientFiles_;
  int searchFrom_ = kFirstAddressRecord;
  std::optional<AddressHeaderFields> header_;
  std::string headerBytes_;  // the header record as read, for its unused fields
  bool counted_ = false;     // a record was handed out since the last WriteCounts
};
// Marks the record removed and counts one address fewer; the mark is
// flushed before the count is written.
void ReleaseAddressRecord(ClientFiles& clientFiles, int recordNo);
// Its two steps, for many records at once: each record marked, then the
// count lowered by their number in one header write.
void MarkAddressRemoved(ClientFiles& clientFiles, int recordNo);
void LowerAddressCount(ClientFiles& clientFiles, int released);

}  // namespace custaddr
