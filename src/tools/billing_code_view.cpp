#include "tools/billing_code_view.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <iterator>

#include "ageing/ageing_file.h"
#include "files/file_system.h"
#include "files/file_table.h"
#include "records/address_file.h"
#include "records/client_files.h"
#include "records/key_file.h"
#include "records/summary_file.h"
#include "text/dos_error.h"

namespace custaddr {

namespace {

std::string ClientFileName(std::string_view dataDrive, std::string_view billingCodeName,
                           std::string_view extension) {
  return std::string(dataDrive) + ":" + std::string(billingCodeName) + std::string(extension);
}

// Each client file on its own handle, with its own record length, and the
// records a record number can reach in it: the key file's names fit the name
// index, address numbers end at 10000, the others are 16-bit numbers. What
// lies beyond is read by nothing, so a file of any size (a sparse one of
// gigabytes) is read in bounded memory.
struct ClientFileKind {
  std::string_view extension;
  int fileHandle;
  std::size_t recordLength;
  long reachableRecords;
};
constexpr long kLastSixteenBitRecord = 32767;
constexpr ClientFileKind kAddressFile{".ADD", handle::kAddress, kAddressRecordLength, kLastAddressRecord};
constexpr ClientFileKind kKeyFile{".KEY", handle::kKey, kKeyRecordLength, kMaxKeyTopRecord};
constexpr ClientFileKind kSummaryFile{".SUM", handle::kSummary, kSummaryRecordLength, kLastSixteenBitRecord};
constexpr ClientFileKind kAgeingFile{".AGE", handle::kAgeing, kAgeingRecordLength, kLastSixteenBitRecord};
constexpr ClientFileKind kClientFileKinds[] = {kAddressFile, kKeyFile, kSummaryFile, kAgeingFile};

void OpenForReading(FileTable& table, const ClientFileBytes& files, const ClientFileKind& kind) {
  table.OpenRecordFile(kind.fileHandle, files.ClientFile(kind.extension), kind.recordLength,
                       RecordAccess::kReadOnly);
}

// The file's bytes as they are up to the last record a number reaches, a
// partial last record without the zero bytes a record read pads it with.
std::string ReadWhole(FileTable& table, const ClientFileKind& kind) {
  const std::size_t size = table.ByteCount(kind.fileHandle);
  const long count = std::min(table.RecordCount(kind.fileHandle), kind.reachableRecords);
  std::string bytes = table.ReadRecords(kind.fileHandle, 1, count);
  bytes.resize(std::min(bytes.size(), size));
  return bytes;
}

std::optional<std::string> ReadIfThere(FileTable& table, const ClientFileBytes& files,
                                       const ClientFileKind& kind) {
  try {
    OpenForReading(table, files, kind);
  } catch (const DosError& error) {
    // A folder under the name is no missing file: the module cannot open it.
    if (error.Number() != dos_error::kFileNotFound || error.SystemError() == EISDIR) throw;
    return std::nullopt;
  }
  return ReadWhole(table, kind);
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
  OpenForReading(table, files, kAddressFile);
  OpenForReading(table, files, kKeyFile);
  view.openInModule = table.LockedElsewhere(kKeyFile.fileHandle);
  for (const std::string_view name : workFileNames) {
    std::string dosName = ClientFileName(dataDrive, "", name);
    if (FileExists(drives, dosName)) view.workFiles.push_back(std::move(dosName));
  }
  files.address = ReadWhole(table, kAddressFile);
  files.key = ReadWhole(table, kKeyFile);
  files.summary = ReadIfThere(table, files, kSummaryFile);
  files.ageing = ReadIfThere(table, files, kAgeingFile);
  return view;
}

ClientFileReading ReadClientFile(const DriveMap& drives, std::string_view dataDrive,
                                 std::string_view billingCodeName, std::string_view extension, Disk& disk) {
  const auto kind = std::find_if(std::begin(kClientFileKinds), std::end(kClientFileKinds),
                                 [&](const ClientFileKind& k) { return k.extension == extension; });
  assert(kind != std::end(kClientFileKinds) && "an extension of the four client files");
  ClientFileBytes files;
  files.dataDrive = dataDrive;
  files.billingCodeName = billingCodeName;
  FileTable table(drives, disk);
  OpenForReading(table, files, *kind);
  const bool locked = table.LockedElsewhere(kind->fileHandle);
  return {ReadWhole(table, *kind), locked};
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
  if (table.AtEnd(handle::kAddress)) throw DosError(dos_error::kInputPastEnd, "DISKDRVE is empty");
  return table.ReadTextLine(handle::kAddress);
}

std::string FailureReason(const DosError& error) {
  std::string cause = error.Cause();
  if (error.SystemError() == 0 && error.Number() == dos_error::kFileNotFound) cause += ": not found";
  return cause + " (DOS error " + std::to_string(error.Number()) + ")";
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

}  // namespace custaddr
