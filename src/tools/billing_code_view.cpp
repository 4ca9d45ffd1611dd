#include "tools/billing_code_view.h"

#include <algorithm>

#include "ageing/ageing_file.h"
#include "console/dos_error.h"
#include "files/file_system.h"
#include "files/file_table.h"
#include "records/address_file.h"
#include "records/client_files.h"
#include "records/key_file.h"
#include "records/summary_file.h"

namespace custaddr {

namespace {

std::string ClientFileName(std::string_view dataDrive, std::string_view billingCodeName,
                           std::string_view extension) {
  return std::string(dataDrive) + ":" + std::string(billingCodeName) + std::string(extension);
}

void OpenForReading(FileTable& table, int fileHandle, const std::string& dosName, std::size_t recordLength) {
  table.OpenRecordFile(fileHandle, dosName, recordLength, RecordAccess::kReadOnly);
}

// The file's bytes as they are, a partial last record without the zero
// bytes a record read pads it with.
std::string ReadWhole(FileTable& table, int fileHandle) {
  const std::size_t size = table.ByteCount(fileHandle);
  std::string bytes = table.ReadRecords(fileHandle, 1, table.RecordCount(fileHandle));
  bytes.resize(std::min(bytes.size(), size));
  return bytes;
}

std::optional<std::string> ReadIfThere(FileTable& table, int fileHandle, const std::string& dosName,
                                       std::size_t recordLength) {
  try {
    OpenForReading(table, fileHandle, dosName, recordLength);
  } catch (const DosError& error) {
    if (error.Number() != dos_error::kFileNotFound) throw;
    return std::nullopt;
  }
  return ReadWhole(table, fileHandle);
}

}  // namespace

std::string ClientFileBytes::ClientFile(std::string_view extension) const {
  return ClientFileName(dataDrive, billingCodeName, extension);
}

BillingCodeView ReadBillingCodeView(const DriveMap& drives, std::string_view dataDrive,
                                    std::string_view billingCodeName,
                                    std::span<const std::string_view> workFileNames, Disk& disk) {
  BillingCodeView view;
  ClientFileBytes& files = view.files;
  files.dataDrive = dataDrive;
  files.billingCodeName = billingCodeName;
  FileTable table(drives, disk);
  OpenForReading(table, handle::kAddress, files.ClientFile(".ADD"), kAddressRecordLength);
  OpenForReading(table, handle::kKey, files.ClientFile(".KEY"), kKeyRecordLength);
  view.openInModule = table.LockedElsewhere(handle::kKey);
  for (const std::string_view name : workFileNames) {
    std::string dosName = ClientFileName(dataDrive, "", name);
    if (FileExists(drives, dosName)) view.workFiles.push_back(std::move(dosName));
  }
  files.address = ReadWhole(table, handle::kAddress);
  files.key = ReadWhole(table, handle::kKey);
  files.summary = ReadIfThere(table, handle::kSummary, files.ClientFile(".SUM"), kSummaryRecordLength);
  files.ageing = ReadIfThere(table, handle::kAgeing, files.ClientFile(".AGE"), kAgeingRecordLength);
  return view;
}

std::optional<BillingCodeView> ReadSteadyView(const std::function<BillingCodeView()>& read) {
  BillingCodeView last = read();
  for (int reading = 2; reading <= kViewReadings; ++reading) {
    BillingCodeView next = read();
    if (next == last) return next;
    last = std::move(next);
  }
  return std::nullopt;
}

std::string ReadDataDrive(const DriveMap& drives, Disk& disk) {
  FileTable table(drives, disk);
  table.OpenInput(handle::kAddress, "DISKDRVE");
  return table.ReadTextLine(handle::kAddress);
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

FileRecords::FileRecords(std::string_view bytes, std::size_t recordLength)
    : bytes_(bytes), recordLength_(recordLength), zeros_(recordLength, '\0') {
  if (Tail() == 0) return;
  paddedLast_ = bytes.substr(bytes.size() - Tail());
  paddedLast_.resize(recordLength, '\0');
}

std::string_view FileRecords::Record(long recordNo) const {
  if (recordNo < 1 || recordNo > Count()) return zeros_;
  if (recordNo == Count() && Tail() != 0) return paddedLast_;
  return bytes_.substr(static_cast<std::size_t>(recordNo - 1) * recordLength_, recordLength_);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace custaddr
