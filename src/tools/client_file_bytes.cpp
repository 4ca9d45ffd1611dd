/*
 * Takes readings of a billing code's files and cuts their bytes into records and fields.
 * ReadBillingCodeView makes one reading into memory, ReadSteadyView repeats such readings until
 * two in a row agree, and Sources() hands the bytes on as views for RecordWalk to go through. A
 * walk keeps three things in step: the bytes read but not handed out, the bytes still to read, and
 * the number of the last record given. Its records point into the source's bytes or the walk's own
 * buffers, so the source must outlive the walk.
 */
#include "tools/client_file_bytes.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "ageing/ageing_file.h"
#include "console/dos_error.h"
#include "console/text.h"
#include "files/encoding.h"
#include "files/file_system.h"
#include "records/address_file.h"
#include "records/key_file.h"

namespace custaddr {

namespace {

// A chunk of whole records of about this size: a few system calls for a full
// address file, and few enough pages to touch.
constexpr std::size_t kChunkBytes = 128 * 1024;

int NumberText(std::string_view field) { return RoundToInt(TextToNumber(field)); }

// Drive "C", name "ABC" and extension ".KEY" give "C:ABC.KEY". For a work file the name is empty
// and the extension is the whole file name.
std::string ClientFileName(std::string_view dataDrive, std::string_view billingCodeName,
                           std::string_view extension) {
  std::string name;
  name.reserve(dataDrive.size() + 1 + billingCodeName.size() + extension.size());
  name.append(dataDrive).append(":").append(billingCodeName).append(extension);
  return name;
}

std::optional<RecordSource> SourceOf(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  return RecordSource(*bytes);
}

}  // namespace

RecordWalk::RecordWalk(const RecordSource& source, std::size_t recordLength)
    : file_(source.file_), recordLength_(recordLength), left_(source.size()) {
  // Bytes in memory are all pending from the start. With left_ at 0 no path reaches ReadChunk,
  // which would use the null file_.
  if (file_ == nullptr) {
    pending_ = source.bytes_;
    left_ = 0;
  }
}

// Call it only with left_ above 0 and less than one record pending: then there is room for at
// least one byte more, and views given out earlier are overwritten.
void RecordWalk::ReadChunk() {
  if (!chunk_) {
    // A whole number of records, so that full chunks end on a record boundary: records of 300
    // bytes give 436 * 300 = 130800. A record longer than kChunkBytes still gets a chunk of one
    // record.
    chunkSize_ = std::max<std::size_t>(1, kChunkBytes / recordLength_) * recordLength_;
    chunk_ = std::make_unique_for_overwrite<char[]>(chunkSize_);
  }
  // What is left of a record that the last chunk ended inside moves to the front.
  if (!pending_.empty()) std::memmove(chunk_.get(), pending_.data(), pending_.size());
  const std::size_t kept = pending_.size();
  const std::size_t wanted = std::min(chunkSize_ - kept, left_);
  const std::size_t got = file_->ReadAt(readOffset_, std::span(chunk_.get() + kept, wanted));
  readOffset_ += got;
  // A file cut short since its opening ends where its bytes end.
  left_ = got < wanted ? 0 : left_ - got;
  pending_ = std::string_view(chunk_.get(), kept + got);
}

// One read is enough: afterwards either a whole record is pending, which Next() takes without
// coming back here, or the file is used up and only its tail remains. With records of 128 bytes, a
// file of 300 ends in a third record of 44 bytes and 84 zeros.
std::optional<std::string_view> RecordWalk::NextAfterChunk() {
  if (left_ > 0) ReadChunk();
  if (pending_.size() >= recordLength_) return Next();
  if (pending_.empty()) return std::nullopt;
  ++recordNo_;
  padded_.assign(recordLength_, '\0');
  std::copy(pending_.begin(), pending_.end(), padded_.begin());
  pending_ = {};
  return padded_;
}

std::optional<std::string_view> RecordWalk::SkipTo(long recordNo) {
  if (recordNo <= recordNo_) return std::nullopt;
  for (;;) {
    // The records between the last one given and the one wanted: from 3 to 10 that is 6, so 7
    // records must be pending to answer at once.
    const auto passed = static_cast<std::size_t>(recordNo - recordNo_ - 1);
    if ((passed + 1) * recordLength_ <= pending_.size()) {
      pending_.remove_prefix(passed * recordLength_);
      recordNo_ += static_cast<long>(passed);
      return Next();
    }
    // Not enough pending: the whole records are dropped and counted, leaving less than one for
    // ReadChunk to move to the front.
    const std::size_t whole = pending_.size() / recordLength_;
    pending_.remove_prefix(whole * recordLength_);
    recordNo_ += static_cast<long>(whole);
    // At the end of the file the remaining tail counts only if it is the very record asked for.
    // The walk is not set back when nothing is found.
    if (left_ == 0) return recordNo_ + 1 == recordNo ? Next() : std::nullopt;
    ReadChunk();
  }
}

std::string_view RecordWalk::NextRecords(long most) {
  if (pending_.size() < recordLength_ && left_ > 0) ReadChunk();
  if (pending_.size() < recordLength_) return NextAfterChunk().value_or(std::string_view());
  // May be fewer than asked for, as a run stops at the end of the chunk; a `most` of 0 or less
  // counts as 1.
  const std::size_t count =
      std::min(pending_.size() / recordLength_, static_cast<std::size_t>(std::max(most, 1L)));
  const std::string_view records = pending_.substr(0, count * recordLength_);
  pending_.remove_prefix(records.size());
  recordNo_ += static_cast<long>(count);
  return records;
}

// The copy outlasts later calls. Zeros given past the end do not advance recordNo().
std::string RecordWalk::NextOrZeros() {
  const std::optional<std::string_view> record = Next();
  return record ? std::string(*record) : std::string(recordLength_, '\0');
}

std::string ClientFileSources::ClientFile(std::string_view extension) const {
  return ClientFileName(dataDrive, billingCodeName, extension);
}

ClientFileSources ClientFileBytes::Sources() const {
  return {dataDrive,         billingCodeName,   RecordSource(address),
          RecordSource(key), SourceOf(summary), SourceOf(ageing)};
}

namespace {

std::optional<std::string> ReadIfThere(const DriveMap& drives, const std::string& dosName) {
  try {
    return ReadFileBytes(drives, dosName);
  } catch (const DosError& error) {
    // Only absence becomes an empty optional; a file that is there but fails to read still raises
    // its error.
    if (error.Number() != dos_error::kFileNotFound) throw;
    return std::nullopt;
  }
}

}  // namespace

BillingCodeView ReadBillingCodeView(const DriveMap& drives, std::string_view dataDrive,
                                    std::string_view billingCodeName,
                                    std::span<const std::string_view> workFileNames) {
  BillingCodeView view;
  ClientFileBytes& files = view.files;
  files.dataDrive = dataDrive;
  files.billingCodeName = billingCodeName;
  const FileReader address(drives, ClientFileName(dataDrive, billingCodeName, ".ADD"));
  const FileReader key(drives, ClientFileName(dataDrive, billingCodeName, ".KEY"));
  // A lock held elsewhere does not stop the reading. It is noted in the view, so a change of it
  // between two readings also makes them differ.
  view.openInModule = key.LockedElsewhere();
  for (const std::string_view name : workFileNames) {
    std::string dosName = ClientFileName(dataDrive, "", name);
    if (FileExists(drives, dosName)) view.workFiles.push_back(std::move(dosName));
  }
  files.address = address.ReadAll();
  files.key = key.ReadAll();
  files.summary = ReadIfThere(drives, ClientFileName(dataDrive, billingCodeName, ".SUM"));
  files.ageing = ReadIfThere(drives, ClientFileName(dataDrive, billingCodeName, ".AGE"));
  return view;
}

std::optional<BillingCodeView> ReadSteadyView(const std::function<BillingCodeView()>& read) {
  BillingCodeView last = read();
  // The first reading is already taken, hence the start at 2. Readings A, B, B return after the
  // third; A, B, A, B, A, B give nothing, as each is compared only with the one before.
  for (int reading = 2; reading <= kViewReadings; ++reading) {
    BillingCodeView next = read();
    if (next == last) return next;
    last = std::move(next);
  }
  return std::nullopt;
}

std::string ReadDataDrive(const DriveMap& drives) {
  const std::string text = ReadFileBytes(drives, "DISKDRVE");
  if (text.empty()) throw DosError(dos_error::kInputPastEnd, "DISKDRVE");
  // Without a line feed the whole text is the line; "D" followed by CR and LF gives "D".
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string DosErrorReason(int number) {
  switch (number) {
    case dos_error::kFileNotFound:
      return "file not found";
    case dos_error::kInputPastEnd:
      return "the file is empty";
    case dos_error::kBadFileName:
      return "bad file name";
    case dos_error::kPermissionDenied:
      return "permission denied";
    case dos_error::kDiskNotReady:
      return "drive not ready (its folder is missing or unreadable)";
    case dos_error::kPathAccessError:
      return "not a file that can be read";
    default:
      return "disk error";
  }
}

KeyHeaderFields ParseKeyHeader(std::string_view record) {
  KeyHeaderFields fields;
  // The count is stored as text but the top record as a 16-bit number, so the two need different
  // decoding.
  fields.recordsInUse = NumberText(KeyField(record, key_field::kRecordsInUse));
  fields.topRecord = KeyNumber(record, key_field::kTopRecord);
  fields.sortFlag = KeyField(record, key_field::kSortFlag).front();
  return fields;
}

AddressHeaderFields ParseAddressHeader(std::string_view record) {
  return {NumberText(AddressField(record, address_field::kTopRecord)),
          NumberText(AddressField(record, address_field::kAddressCount))};
}

AgeingHeaderFields ParseAgeingHeader(std::string_view record) {
  return {NumberText(AgeingField(record, ageing_field::kLastUsedRecord)),
          NumberText(AgeingField(record, ageing_field::kInUseCount)),
          NumberText(AgeingField(record, ageing_field::kCurrentPeriod))};
}

PeriodAmounts ClientAmounts(std::string_view ageingRecord, int period) {
  // Must come before the period is turned into field numbers: 0 or 5 then reads the fields of
  // period 1.
  if (period < 1 || period > 4) period = 1;
  PeriodAmounts amounts;
  amounts.startBalance = AgeingAmount(ageingRecord, StartBalanceField(period));
  amounts.charges = AgeingAmount(ageingRecord, ChargesField(period));
  amounts.credits = AgeingAmount(ageingRecord, CreditsField(period));
  amounts.ComputeTotalDue();
  return amounts;
}

}  // namespace custaddr
