#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "records/client_files.h"
#include "records/record_layout.h"

namespace custaddr {

// The key file, ".KEY" on handle 2, records of 57 bytes: one billing name per
// record from record 2 on, record 1 the header. Both share the nine field
// positions of kKeyLayout; integers are 16-bit, least significant byte first.
inline constexpr std::size_t kKeyRecordLength = 57;

inline constexpr FieldLayout kKeyLayout[] = {
    // offset, width, key record, header
    {0, 12, "billingName", "recordsInUse (number text)"},
    {12, 2, "addressRecordNo", "topRecord"},
    {14, 2, "summaryRecordNo1", "sortFlag (\"S \" or \"U \")"},
    {16, 2, "summaryRecordNo2", "unused (0)"},
    {18, 2, "summaryRecordNo3", "unused (0)"},
    {20, 2, "summaryRecordNo4", "okMark (\"OK\", set by a sibling program; else 0)"},
    {22, 32, "reLine", "unused (a zero byte and 31 blanks)"},
    {54, 2, "ageingRecordNo", "unused (0)"},
    {56, 1, "rateVersion", "unused (a blank)"},
};
static_assert(FieldsFillRecord(kKeyLayout, kKeyRecordLength));

// One key record per index position, after the header.
inline constexpr int kMaxKeyTopRecord = NameIndex::kLastPosition + 1;
// The last topRecord at which a name may be added: adding ends at 999 names.
inline constexpr int kLastAddingTopRecord = NameIndex::kAddingLimit;
inline constexpr int kReLineWidth = 32;

namespace key_field {
inline constexpr int kBillingName = 1;
inline constexpr int kAddressRecordNo = 2;
inline constexpr int kSummaryRecordNo1 = 3;
inline constexpr int kSummaryRecordNo2 = 4;
inline constexpr int kSummaryRecordNo3 = 5;
inline constexpr int kSummaryRecordNo4 = 6;
inline constexpr int kReLine = 7;
inline constexpr int kAgeingRecordNo = 8;
inline constexpr int kRateVersion = 9;
// Header fields.
inline constexpr int kRecordsInUse = 1;
inline constexpr int kTopRecord = 2;
inline constexpr int kSortFlag = 3;
inline constexpr int kOkMark = 6;
}  // namespace key_field

// The fields of a header and of a key record, decoded from a whole record's
// bytes (a handle's buffer, or a record of a block or of a file read whole);
// texts are views of those bytes. recordsInUse is a counter (DecodeCounter).
struct KeyHeaderFields {
  int recordsInUse = 0;
  int topRecord = 0;
  char sortFlag = 0;
};
KeyHeaderFields DecodeKeyHeader(std::string_view record);

struct KeyRecordFields {
  std::string_view billingName;  // 12 bytes as stored
  int addressRecordNo = 0;
  std::array<int, 4> summaryRecordNos{};  // of periods 1..4
  std::string_view reLine;
  int ageingRecordNo = 0;
  std::string_view rateVersion;
};
KeyRecordFields DecodeKeyRecord(std::string_view record);
// Appends the 57 bytes of a key record holding the fields to `records`, a
// block of whole records: the texts padded with blanks or cut to their
// widths, as SetField writes them into the key buffer.
void EncodeKeyRecord(const KeyRecordFields& fields, std::string& records);

// The summary record field of a billing period 1..4.
constexpr int SummaryRecordNoField(int period) { return key_field::kSummaryRecordNo1 + period - 1; }

// The summary record number that the key record in the key buffer holds for
// the current period; a period outside 1..4 reads summaryRecordNo1. The
// buffer is taken as it stands, so changes not yet written stay in place.
int PeriodSummaryPointer(const ClientFiles& clientFiles);

// Binds the nine fields on the key file or its temporary companion.
void DefineKeyFields(ClientFiles& clientFiles, int fileHandle);
// Closes handle 2 and opens the key file there with its fields.
void OpenKeyFile(ClientFiles& clientFiles);
// One operator per billing code: the run that opens the key file first holds
// its lock until it ends or hands over, and a second run stops here with 70,
// before it has written anything.
void OpenAndLockKeyFile(ClientFiles& clientFiles);
// Reads record 1 into clientFiles.key and the index's sort state.
void ReadKeyHeader(ClientFiles& clientFiles);
// Error 9 when the header's topRecord claims more names than the index holds;
// checked before anything is written on the strength of it.
void CheckKeyTopRecord(const ClientFiles& clientFiles);
// Fills the buffer of a key file with a header of a file sorted and holding
// topRecord - 1 names; the okMark is left as the 16-bit 0.
void FillNewKeyHeader(ClientFiles& clientFiles, int fileHandle, std::string_view recordsInUse, int topRecord);
// Writes record 1 of a new, empty key file.
void CreateKeyHeader(ClientFiles& clientFiles);
// Fills the name index from records 2..topRecord in record order.
void LoadNameIndex(ClientFiles& clientFiles);
// Writes the counts into the header and marks it unsorted.
void UpdateKeyHeader(ClientFiles& clientFiles, int recordsInUse, int topRecord);
void MarkKeyFileUnsorted(ClientFiles& clientFiles);
// Writes the key records (a block of whole records of 57 bytes) after the
// last, in their order; then everything written so far lasts before the header
// counts them: their names go to the end of the index and one header write
// takes them in, marked unsorted. Error 9, with nothing written, when the
// index has no room for them.
void AppendKeyRecords(ClientFiles& clientFiles, std::string_view records);

}  // namespace custaddr
