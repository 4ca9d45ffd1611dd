#pragma once

#include <string>
#include <string_view>

#include "records/client_files.h"
#include "records/long_operation_notices.h"

namespace custaddr {

// The ageing file, dataDrive ":" billingCodeName ".AGE", shared with the
// billing programs. Record length 96: twelve fields of 8 bytes, field f at
// offset 8 * (f - 1).
//
// Record 1, the header (counters as number text, left-justified):
//   offset  width  field
//   0       8      1      lastUsedRecord  highest record handed out to a client
//   8       8      2      inUseCount      client records counted as in use
//   16      8      3      currentPeriod   1..4, the billing period in force
//   24      72     4..12  not ours; written back as read
//
// Record 2, the bill-ending dates: fields p, p + 4 and p + 8 hold the three
// numbers of period p's date as text.
//
// Records 3 and up, one per client (doubles, least significant byte first):
//   offset  width  field      content
//   0       32     1..4       startBalance of periods 1..4
//   32      32     5..8       charges of periods 1..4
//   64      32     9..12      credits of periods 1..4, held negative
inline constexpr std::size_t kAgeingRecordLength = 96;
inline constexpr int kAgeingFieldCount = 12;
inline constexpr std::size_t kAgeingFieldWidth = kAgeingRecordLength / kAgeingFieldCount;
inline constexpr int kFirstClientAgeingRecord = 3;

namespace ageing_field {
inline constexpr int kLastUsedRecord = 1;
inline constexpr int kInUseCount = 2;
inline constexpr int kCurrentPeriod = 3;
}  // namespace ageing_field

// The three fields of a client record that hold the bill of one period.
inline constexpr int StartBalanceField(int period) { return period; }
inline constexpr int ChargesField(int period) { return period + 4; }
inline constexpr int CreditsField(int period) { return period + 8; }

// Where field fieldNo (1..12) lies in an ageing record.
inline constexpr std::size_t AgeingFieldOffset(int fieldNo) {
  return kAgeingFieldWidth * static_cast<std::size_t>(fieldNo - 1);
}

// Field fieldNo (1..12) of a whole ageing record, and the same as an amount.
inline std::string_view AgeingField(std::string_view record, int fieldNo) {
  return record.substr(AgeingFieldOffset(fieldNo), kAgeingFieldWidth);
}
double AgeingAmount(std::string_view record, int fieldNo);
// The header's three counters (DecodeCounter), the period as stored.
AgeingState DecodeAgeingHeader(std::string_view record);

// Binds the twelve 8-byte fields of an ageing record on a handle.
void DefineAgeingFields(ClientFiles& clientFiles, int handle);
void SetAgeingNumber(ClientFiles& clientFiles, int handle, int fieldNo, int value);
// Sets the three counters into the header in the buffer of the handle;
// fields 4..12 keep what they hold.
void SetAgeingHeader(ClientFiles& clientFiles, int handle, const AgeingState& header);
// Writes clientFiles.ageing as record 1 through the header in the buffer of handle 4.
void WriteAgeingHeader(ClientFiles& clientFiles);
// Fills the buffer with 96 zero bytes (every field the double 0).
void ZeroAgeingBuffer(ClientFiles& clientFiles, int handle);

// Zeroes the record the next client will be given when the file already
// holds one there: a rebuild of a longer file or a leftover NEWAGEXX.AGE
// would otherwise hand a new client an old client's figures.
void ClearNextClientRecord(ClientFiles& clientFiles, int handle);
// Opens the ageing file on handle 4, compacting or rebuilding it when its
// header calls for it, and loads the header into clientFiles.ageing.
//
// A compaction of this run opens the file with kLasting: the folder flush of
// its swap has made the swap last, and the renumbering needs no flush of its own.
enum class AgeingSwap { kMayBeUndone, kLasting };
void OpenAgeingFile(ClientFiles& clientFiles, LongOperationNotices& notices,
                    AgeingSwap swap = AgeingSwap::kMayBeUndone);
// The same on the file open on handle 4 with its fields, from the reading of its header on.
void SetUpAgeingFile(ClientFiles& clientFiles, LongOperationNotices& notices,
                     AgeingSwap swap = AgeingSwap::kMayBeUndone);
// Hands out lastUsedRecord + 1 and puts it into ageingRecordNo of the key
// record in the key buffer; returns the number (below 3 when the header is
// not set up, and then nothing is written).
int AllocateAgeingRecord(ClientFiles& clientFiles);
// Counts one client record less as in use (or `released` records less); the
// record itself stays until the next compaction.
void ReleaseAgeingRecord(ClientFiles& clientFiles, int released = 1);
// The typed amount without its blanks, at most 8 characters.
std::string SqueezeBlanks(std::string_view text);

}  // namespace custaddr
