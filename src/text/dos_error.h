#pragma once

#include <stdexcept>
#include <string>

namespace custaddr {

// The operating system's error numbers that the dialogues meet. They are
// shown to the operator in the general error line, so they keep their DOS values.
namespace dos_error {
inline constexpr int kIllegalFunctionCall = 5;  // a refused argument
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kFieldOverflow = 50;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kRenameAcrossDisks = 74;
inline constexpr int kPathAccessError = 75;
}  // namespace dos_error

// A failed screen, file or printer operation. It abandons the step in progress
// and reaches the handler in force, which reads the location from the run state.
// The screen shows the number alone; the detail (what failed: a file's name,
// the print command with its end and its own messages) and the system's
// error number go to the error log and the tools' messages.
class DosError : public std::runtime_error {
 public:
  explicit DosError(int number, const std::string& detail = {}, int systemError = 0);
  // A failed system call on `subject`, numbered as DosErrorFromErrno numbers it.
  static DosError FromErrno(int errnoValue, const std::string& subject);

  int Number() const { return number_; }
  const std::string& Detail() const { return detail_; }
  // The errno of the failed system call, 0 when none failed.
  int SystemError() const { return systemError_; }
  // The detail and the system's reason, as in "B/ACME.ADD: No space left on device".
  std::string Cause() const;

 private:
  int number_;
  std::string detail_;
  int systemError_;
};

// Maps an errno value of a failed system call to the nearest DOS error number.
int DosErrorFromErrno(int errnoValue);

}  // namespace custaddr
