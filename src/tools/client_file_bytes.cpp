#include "tools/client_file_bytes.h"

#include <span>

#include "ageing/ageing_file.h"
#include "console/cp437.h"
#include "console/dos_error.h"
#include "console/text.h"
#include "files/encoding.h"
#include "files/file_bytes.h"
#include "records/address_file.h"
#include "records/key_file.h"

namespace custaddr {

namespace {

constexpr std::size_t kAgeingFieldWidth = kAgeingRecordLength / kAgeingFieldCount;

std::string_view FieldOf(std::string_view record, std::span<const FieldLayout> layout, int fieldNo) {
  const FieldLayout& field = layout[static_cast<std::size_t>(fieldNo - 1)];
  return record.substr(field.offset, field.width);
}

std::string_view KeyField(std::string_view record, int fieldNo) {
  return FieldOf(record, kKeyLayout, fieldNo);
}
std::string_view AddressField(std::string_view record, int fieldNo) {
  return FieldOf(record, kAddressLayout, fieldNo);
}
std::string_view AgeingField(std::string_view record, int fieldNo) {
  return record.substr(kAgeingFieldWidth * static_cast<std::size_t>(fieldNo - 1), kAgeingFieldWidth);
}

int NumberText(std::string_view field) { return RoundToInt(TextToNumber(field)); }

std::optional<std::string> ReadIfThere(const DriveMap& drives, const std::string& dosName) {
  try {
    return ReadFileBytes(drives, dosName);
  } catch (const DosError& error) {
    if (error.Number() == dos_error::kFileNotFound) return std::nullopt;
    throw;
  }
}

}  // namespace

std::string ClientFileBytes::ClientFile(std::string_view extension) const {
  return dataDrive + ":" + billingCodeName + std::string(extension);
}

ClientFileBytes ReadClientFileBytes(const DriveMap& drives, std::string_view dataDrive,
                                    std::string_view billingCodeName) {
  ClientFileBytes files;
  files.dataDrive = std::string(dataDrive);
  files.billingCodeName = std::string(billingCodeName);
  files.address = ReadFileBytes(drives, files.ClientFile(".ADD"));
  files.key = ReadFileBytes(drives, files.ClientFile(".KEY"));
  files.summary = ReadIfThere(drives, files.ClientFile(".SUM"));
  files.ageing = ReadIfThere(drives, files.ClientFile(".AGE"));
  return files;
}

std::string ReadDataDrive(const DriveMap& drives) {
  const std::string text = ReadFileBytes(drives, "DISKDRVE");
  if (text.empty()) throw DosError(dos_error::kInputPastEnd, "DISKDRVE");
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

RecordBytes::RecordBytes(std::string_view file, std::size_t recordLength, long recordNo) {
  const std::size_t start =
      recordNo < 1 ? file.size() : static_cast<std::size_t>(recordNo - 1) * recordLength;
  if (start < file.size() && file.size() - start >= recordLength) {
    view_ = file.substr(start, recordLength);
    return;
  }
  filled_.assign(recordLength, '\0');
  if (start < file.size()) filled_.replace(0, file.size() - start, file.substr(start));
  view_ = filled_;
}

long RecordCountOf(std::string_view file, std::size_t recordLength) {
  return static_cast<long>((file.size() + recordLength - 1) / recordLength);
}

KeyRecordFields ParseKeyRecord(std::string_view record) {
  KeyRecordFields fields;
  fields.billingName = std::string(KeyField(record, key_field::kBillingName));
  fields.addressRecordNo = DecodeInt16(KeyField(record, key_field::kAddressRecordNo));
  for (int period = 1; period <= 4; ++period) {
    fields.summaryRecordNo[static_cast<std::size_t>(period - 1)] =
        DecodeInt16(KeyField(record, SummaryRecordNoField(period)));
  }
  fields.reLine = std::string(KeyField(record, key_field::kReLine));
  fields.ageingRecordNo = DecodeInt16(KeyField(record, key_field::kAgeingRecordNo));
  fields.rateVersion = std::string(KeyField(record, key_field::kRateVersion));
  return fields;
}

KeyHeaderFields ParseKeyHeader(std::string_view record) {
  KeyHeaderFields fields;
  fields.recordsInUse = NumberText(KeyField(record, key_field::kRecordsInUse));
  fields.topRecord = DecodeInt16(KeyField(record, key_field::kTopRecord));
  fields.sortFlag = KeyField(record, key_field::kSortFlag).front();
  return fields;
}

AddressFields ParseAddressRecord(std::string_view record) {
  AddressFields fields;
  fields.name = std::string(AddressField(record, address_field::kName));
  for (int line = 0; line < 4; ++line) {
    fields.lines[static_cast<std::size_t>(line)] =
        std::string(AddressField(record, address_field::kAddress1 + line));
  }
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

double AgeingAmount(std::string_view record, int fieldNo) {
  return DecodeDouble(AgeingField(record, fieldNo));
}

PeriodAmounts ReadClientAmounts(std::string_view ageingFile, int ageingRecordNo, int period) {
  PeriodAmounts amounts;
  if (ageingRecordNo < kFirstClientAgeingRecord) return amounts;
  if (period < 1 || period > 4) period = 1;
  const RecordBytes record = RecordOf(ageingFile, kAgeingRecordLength, ageingRecordNo);
  amounts.startBalance = AgeingAmount(record, StartBalanceField(period));
  amounts.charges = AgeingAmount(record, ChargesField(period));
  amounts.credits = AgeingAmount(record, CreditsField(period));
  amounts.ComputeTotalDue();
  return amounts;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace custaddr
