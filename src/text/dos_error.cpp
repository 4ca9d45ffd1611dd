#include "text/dos_error.h"

#include <cerrno>

namespace custaddr {

DosError::DosError(int number, const std::string& detail)
    : std::runtime_error("DOS error " + std::to_string(number) + (detail.empty() ? "" : ": " + detail)),
      number_(number) {}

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
