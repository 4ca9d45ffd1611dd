#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/disk.h"
#include "files/drive_map.h"
#include "text/dos_error.h"

namespace custaddr {

// The bytes of the four client files of a billing code, each read whole (up
// to the last record a record number can reach): the
// address and key files, and the summary and ageing files unless they are
// missing (the module creates those two, so their absence is a finding for
// the check, not a reason to give up).
struct ClientFileBytes {
  std::string dataDrive;
  std::string billingCodeName;
  std::string address;
  std::string key;
  std::optional<std::string> summary;
  std::optional<std::string> ageing;

  // dataDrive ":" billingCodeName followed by an extension such as ".KEY".
  std::string ClientFile(std::string_view extension) const;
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

// Reads the billing code once, each file whole through a file table that
// opens it read-only, and without taking a lock; a missing address or key
// file, or any file that cannot be read, fails with its DOS error.
BillingCodeView ReadBillingCodeView(const DriveMap& drives, std::string_view dataDrive,
                                    std::string_view billingCodeName,
                                    std::span<const std::string_view> workFileNames = {},
                                    Disk& disk = TheSystemDisk());

// One client file (extension ".ADD", ".KEY", ".SUM" or ".AGE") opened and
// read as ReadBillingCodeView reads each: its bytes, and whether a module
// holds the lock on it. 53 when it is missing.
struct ClientFileReading {
  std::string bytes;
  bool lockedElsewhere = false;
};
ClientFileReading ReadClientFile(const DriveMap& drives, std::string_view dataDrive,
                                 std::string_view billingCodeName, std::string_view extension,
                                 Disk& disk = TheSystemDisk());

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
std::string ReadDataDrive(const DriveMap& drives, Disk& disk = TheSystemDisk());

// What failed and why, for a message on standard error: the file and the
// system's reason where a system call failed, then the DOS error number, as
// in "./ACME.ADD: No space left on device (DOS error 61)".
std::string FailureReason(const DosError& error);

// The records of a file's bytes, counted from 1, as the module's record
// reads give them: one the file ends inside is padded with zero bytes, and
// one past the end is all zero bytes. It views the bytes, which must outlive it.
class FileRecords {
 public:
  FileRecords(std::string_view bytes, std::size_t recordLength);

  // How many records the file holds, a partial last one included.
  long Count() const { return static_cast<long>((bytes_.size() + recordLength_ - 1) / recordLength_); }
  // The bytes of the partial last record; 0 when the file ends with a whole one.
  std::size_t Tail() const { return bytes_.size() % recordLength_; }
  // Record recordNo (1 or more), valid while this object and the bytes live.
  std::string_view Record(long recordNo) const;

 private:
  std::string_view bytes_;
  std::size_t recordLength_;
  std::string paddedLast_;  // the partial last record, padded
  std::string zeros_;
};

}  // namespace custaddr
