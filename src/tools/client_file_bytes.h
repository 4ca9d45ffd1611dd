#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ageing/ageing_file.h"
#include "ageing/period_amounts.h"
#include "files/drive_map.h"
#include "files/encoding.h"
#include "files/file_bytes.h"
#include "records/address_file.h"
#include "records/client_files.h"
#include "records/key_file.h"
#include "records/record_layout.h"

namespace custaddr {

// One client file as the tools read it, never written: its bytes in memory,
// or the file open on the disk.
class RecordSource {
 public:
  explicit RecordSource(std::string_view bytes) : bytes_(bytes), size_(bytes.size()) {}
  explicit RecordSource(const FileReader& file) : file_(&file), size_(file.OpenedSize()) {}

  // On the disk, the size at the opening: a walk reads no further, so every
  // figure of one check or export comes from the same bytes.
  std::size_t size() const { return size_; }
  // How many records the file holds, a partial last one included.
  long RecordCount(std::size_t recordLength) const {
    return static_cast<long>((size_ + recordLength - 1) / recordLength);
  }

 private:
  friend class RecordWalk;
  std::string_view bytes_;
  const FileReader* file_ = nullptr;
  std::size_t size_ = 0;
};

// The records of a file of fixed-length records in order, counted from 1:
// from memory as views of its bytes, from the disk a chunk at a time through
// one buffer, so the 1.3 MB of a full address file never need to be in
// memory at once. A record the file ends inside is padded with zero bytes,
// as the module's record reads give it.
class RecordWalk {
 public:
  RecordWalk(const RecordSource& source, std::size_t recordLength);

  // The next record, valid until the next call; nothing after the last (or
  // where a file cut short since its opening ends).
  std::optional<std::string_view> Next() {
    if (pending_.size() < recordLength_) return NextAfterChunk();
    ++recordNo_;
    const std::string_view record = pending_.substr(0, recordLength_);
    pending_.remove_prefix(recordLength_);
    return record;
  }
  // The next record copied, or zero bytes where the file holds no more, as
  // the module reads a header.
  std::string NextOrZeros();
  // Record recordNo, passing over those before it; nothing where the file
  // ends before it, or when the walk is past it already.
  std::optional<std::string_view> SkipTo(long recordNo);
  // The next records, at most `most` of them, as many whole ones as are read
  // (or the padded last one), valid until the next call; empty after the
  // last. recordNo() is then the number of the last of them.
  std::string_view NextRecords(long most);
  // The number of the record given last (0 before the first).
  long recordNo() const { return recordNo_; }

 private:
  void ReadChunk();
  std::optional<std::string_view> NextAfterChunk();

  const FileReader* file_;
  std::size_t recordLength_;
  std::size_t left_;  // bytes of the file not yet read into the chunk
  std::size_t readOffset_ = 0;
  std::unique_ptr<char[]> chunk_;
  std::size_t chunkSize_ = 0;
  std::string_view pending_;  // bytes read, not yet handed out
  std::string padded_;
  long recordNo_ = 0;
};

// The four client files of a billing code as the checker and the export read
// them: the address and key files, and the summary and ageing files unless
// they are missing (the module creates those two, so their absence is a
// finding, not a reason to give up).
struct ClientFileSources {
  std::string_view dataDrive;
  std::string_view billingCodeName;
  RecordSource address;
  RecordSource key;
  std::optional<RecordSource> summary;
  std::optional<RecordSource> ageing;

  // dataDrive ":" billingCodeName followed by an extension such as ".KEY".
  std::string ClientFile(std::string_view extension) const;
};

// The raw bytes of the four client files in memory; Sources() views them
// for as long as they live.
struct ClientFileBytes {
  std::string dataDrive;
  std::string billingCodeName;
  std::string address;
  std::string key;
  std::optional<std::string> summary;
  std::optional<std::string> ageing;

  ClientFileSources Sources() const;
  bool operator==(const ClientFileBytes&) const = default;
};

// What the tools see of a billing code at one reading: the bytes of its four
// files, which of the work files of a rewrite or a compaction lie on its
// data drive, and whether a module has it open (holds the lock on its key
// file, which a tool only tests).
struct BillingCodeView {
  ClientFileBytes files;
  std::vector<std::string> workFiles;  // DOS names, of those asked for
  bool openInModule = false;
  bool operator==(const BillingCodeView&) const = default;
};

// Reads the billing code once, read-only and without taking a lock; a
// missing address or key file, or any file that cannot be read, fails with
// its DOS error.
BillingCodeView ReadBillingCodeView(const DriveMap& drives, std::string_view dataDrive,
                                    std::string_view billingCodeName,
                                    std::span<const std::string_view> workFileNames = {});

// How many readings the tools take at most before they give up on files
// that keep changing.
inline constexpr int kViewReadings = 6;

// Reads through `read` until two readings in a row are alike, so that the
// tools work on the files as they stood at one moment (between those two
// readings), never on a record read before a module's write and another
// read after it; nothing when no two of kViewReadings readings in a row are
// alike.
std::optional<BillingCodeView> ReadSteadyView(const std::function<BillingCodeView()>& read);

// The data drive named on line 1 of DISKDRVE in the current folder, as the
// module reads it; 53 when DISKDRVE is missing, 62 when it is empty.
std::string ReadDataDrive(const DriveMap& drives);

// The reason a DOS error number gives, in words, for a message on standard error.
std::string DosErrorReason(int number);

// Fields of the records, read through their files' layouts.
inline std::string_view FieldOf(std::string_view record, std::span<const FieldLayout> layout, int fieldNo) {
  const FieldLayout& field = layout[static_cast<std::size_t>(fieldNo - 1)];
  return record.substr(field.offset, field.width);
}
inline std::string_view KeyField(std::string_view record, int fieldNo) {
  return FieldOf(record, kKeyLayout, fieldNo);
}
inline std::string_view AddressField(std::string_view record, int fieldNo) {
  return FieldOf(record, kAddressLayout, fieldNo);
}
inline int KeyNumber(std::string_view record, int fieldNo) {  // a 16-bit field
  return DecodeInt16(KeyField(record, fieldNo));
}

struct KeyHeaderFields {
  int recordsInUse = 0;
  int topRecord = 0;
  char sortFlag = 0;
};
KeyHeaderFields ParseKeyHeader(std::string_view record);

struct AddressHeaderFields {
  int topRecord = 0;
  int addressCount = 0;
};
AddressHeaderFields ParseAddressHeader(std::string_view record);

struct AgeingHeaderFields {
  int lastUsedRecord = 0;
  int inUseCount = 0;
  int currentPeriod = 0;
};
AgeingHeaderFields ParseAgeingHeader(std::string_view record);
// Field f (1..12) of an ageing client record, and the same as an amount.
inline std::string_view AgeingField(std::string_view record, int fieldNo) {
  constexpr std::size_t kWidth = kAgeingRecordLength / kAgeingFieldCount;
  return record.substr(kWidth * static_cast<std::size_t>(fieldNo - 1), kWidth);
}
inline double AgeingAmount(std::string_view record, int fieldNo) {
  return DecodeDouble(AgeingField(record, fieldNo));
}

// The amounts of an ageing client record for `period` (a period outside
// 1..4 counts as 1).
PeriodAmounts ClientAmounts(std::string_view ageingRecord, int period);

// The text without its trailing blanks.
inline std::string_view TrimTrailingBlanks(std::string_view text) {
  std::size_t size = text.size();
  // Eight at a time: most of a stored line is often blanks. Where the bytes
  // lie in a word as in memory, the last one that is no blank is found in the
  // word itself.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020U;
    while (size >= sizeof kBlanks) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + size - sizeof kBlanks, sizeof kBlanks);
      const std::uint64_t others = word ^ kBlanks;
      if (others != 0) return text.substr(0, size - sizeof kBlanks + (std::bit_width(others) + 7) / 8);
      size -= sizeof kBlanks;
    }
  }
  while (size > 0 && text[size - 1] == ' ') --size;
  return text.substr(0, size);
}

}  // namespace custaddr
