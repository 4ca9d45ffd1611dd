#include "text/dos_error.h"

#include <cerrno>
#include <cstring>

namespace custaddr {

namespace {
std::string CauseOf(const std::string& detail, int systemError) {
  if (systemError == 0) return detail;
  const std::string reason = std::strerror(systemError);
  return detail.empty() ? reason : detail + ": " + reason;
}
}  // namespace

DosError::DosError(int number, const std::string& detail, int systemError)
    : std::runtime_error("DOS error " + std::to_string(number) +
                         (detail.empty() && systemError == 0 ? "" : ": " + CauseOf(detail, systemError))),
      number_(number),
      detail_(detail),
      systemError_(systemError) {}

DosError DosError::FromErrno(int errnoValue, const std::string& subject) {
  return DosError(DosErrorFromErrno(errnoValue), subject, errnoValue);
}

std::string DosError::Cause() const { return CauseOf(detail_, systemError_); }

int DosErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case EEXIST:
      return dos_error::kFileAlreadyExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_error::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return dos_error::kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
      return dos_error::kBadFileName;
    case ENOTDIR:
    case EISDIR:
      return dos_error::kPathAccessError;
    case EXDEV:
      return dos_error::kRenameAcrossDisks;
    default:
      return dos_error::kDiskNotReady;
  }
}

}  // namespace custaddr
