#pragma once

#include <optional>
#include <string>

#include "records/client_files.h"
#include "text/dos_error.h"

namespace custaddr {

// The one open that every existence test makes: the handle closed, the
// file opened for reading there (and closed again unless keepOpen); the
// error of any of these steps, none when the file opened. What an error
// means is the caller's: a missing file to offer to make, a set-up program
// to hand over to, or a failure to tell.
std::optional<DosError> ReadingOpenError(ClientFiles& clientFiles, int fileHandle, const std::string& name,
                                         bool keepOpen = false);

// Opening a file for reading is the existence test: 0 when the file is
// there, else the error number of the open, any error counting as a missing
// file. Only something under the name that is no file to open (a pipe, a
// device, a folder, a link leading off the drive) is no missing file: its 75
// is thrown, so that nothing offers to make a new file in its place. The
// handle is closed before and after.
int ExistenceTestError(ClientFiles& clientFiles, int fileHandle, const std::string& name);

// 75 when something under the name is no file of records the opening
// could take or make: a folder, a pipe, a device, a link leading off the
// drive. A free name or a regular file passes; nothing is opened.
void RequireRecordFileKind(const ClientFiles& clientFiles, const std::string& name);

// Error 71 when the folder of the data drive is missing: every open on it
// fails, and the existence tests would take that for a missing file and
// offer to make one; the prerequisite tests would hand over to a set-up
// program. A data drive that is no drive letter is left to the
// opens, which refuse the names it makes.
void RequireDataDriveReady(const ClientFiles& clientFiles);

}  // namespace custaddr
