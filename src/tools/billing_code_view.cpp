#include "tools/billing_code_view.h"

#include "console/dos_error.h"
#include "files/file_bytes.h"
#include "files/file_system.h"

namespace custaddr {

namespace {

std::string ClientFileName(std::string_view dataDrive, std::string_view billingCodeName,
                           std::string_view extension) {
  return std::string(dataDrive) + ":" + std::string(billingCodeName) + std::string(extension);
}

std::optional<std::string> ReadIfThere(const DriveMap& drives, const std::string& dosName) {
  try {
    return ReadFileBytes(drives, dosName);
  } catch (const DosError& error) {
    if (error.Number() != dos_error::kFileNotFound) throw;
    return std::nullopt;
  }
}

}  // namespace

std::string ClientFileBytes::ClientFile(std::string_view extension) const {
  return ClientFileName(dataDrive, billingCodeName, extension);
}

BillingCodeView ReadBillingCodeView(const DriveMap& drives, std::string_view dataDrive,
                                    std::string_view billingCodeName,
                                    std::span<const std::string_view> workFileNames) {
  BillingCodeView view;
  ClientFileBytes& files = view.files;
  files.dataDrive = dataDrive;
  files.billingCodeName = billingCodeName;
  const FileReader address(drives, files.ClientFile(".ADD"));
  const FileReader key(drives, files.ClientFile(".KEY"));
  view.openInModule = key.LockedElsewhere();
  for (const std::string_view name : workFileNames) {
    std::string dosName = ClientFileName(dataDrive, "", name);
    if (FileExists(drives, dosName)) view.workFiles.push_back(std::move(dosName));
  }
  files.address = address.ReadAll();
  files.key = key.ReadAll();
  files.summary = ReadIfThere(drives, files.ClientFile(".SUM"));
  files.ageing = ReadIfThere(drives, files.ClientFile(".AGE"));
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
