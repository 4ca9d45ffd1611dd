#pragma once

#include <string>
#include <string_view>

#include "records/client_files.h"
#include "records/long_operation_notices.h"

namespace custaddr {

// The client files of a billing code that has none are made under work names
// and renamed in once they last: the address file first, the key file last.
// A cut before the first rename leaves the billing code as it was (the work
// files are made anew next time); a cut among the renames is finished by the
// next opening, so the billing code is either without files or whole.

// The work name of a client file: "B:ACME.$AD" for ".ADD".
std::string NewFileWorkName(const ClientFiles& clientFiles, std::string_view extension);

// Whether a regular file has the name.
bool ClientFileThere(const ClientFiles& clientFiles, const std::string& name);

// Finishes the renames of a run that was cut off among them (the address
// file in, the key file still under its work name), under the lock of the
// new key file: 70 while another run holds it. Nothing in any other state.
void FinishNewClientFiles(ClientFiles& clientFiles);

// The lock of a billing code that has no files yet: taken on the work file
// of its key file, open on handle 2 and empty (a leftover of a run cut off
// is made anew once its lock is taken). 70 when another run holds it.
void LockNewKeyFile(ClientFiles& clientFiles);
// Removes that work file, unused; the lock goes with the next one taken.
void DropNewKeyFile(ClientFiles& clientFiles);

// Where the companions of a new key file are opened: under their own names
// ("O" at the module's missing key file), or under their work names (a
// billing code made new by MakeNewClientFiles).
enum class NewFileNames { kOwn, kWork };

// "O" at the missing address file, on the address file open on handle 1
// with its fields: the header of an empty file. A header that holds clients
// is never replaced (an existence test that failed on a file that is there):
// the test's error instead, or 58 when it had none.
void StartNewAddressFile(ClientFiles& clientFiles, int existenceError = 0);

// "O" at the missing key file, on the key file open and locked on handle 2:
// its header (refused as above when the file holds one), then the headers of
// the other three start again, the ageing file (on handle 4) set up anew, the
// summary header (on handle 8) and the address header, so that every address
// stored so far becomes unreachable.
void StartNewKeyFile(ClientFiles& clientFiles, LongOperationNotices& notices, NewFileNames names,
                     int existenceError = 0);

// Makes the four client files as "O" makes them at the missing-file
// questions, under their work names, with the lock of LockNewKeyFile held;
// each lasts before the renames, and each rename before the next, so the
// lock passes to the key file with its name. Handles 1, 2, 4 and 8 are
// closed afterwards, for the opening of the files under their own names.
void MakeNewClientFiles(ClientFiles& clientFiles, LongOperationNotices& notices);

// 75, with nothing opened or made, when a folder, a pipe or a device has the
// name of one of the four client files or of the work file of a new one:
// the import stops there before anything else, and so does its dry run.
void RequireClientFileKinds(ClientFiles& clientFiles);

// Opens the client files of the billing code for a program that adds
// clients without the dialogues (the import, the demo), as the module opens
// them for adding: the data drive ready, a cut among new files' renames
// finished, the kinds of the files known, the lock on the key file taken
// before the files are looked for, so nothing is written while a module or
// another run has them (70). A billing code without any client file gets
// the four made new (MakeNewClientFiles); true then. A missing address or
// key file beside the others, or a key file without a header, is left to the
// module's "O" (the operator decides; a lost key file may yet be put back)
// and stops the opening with 53. An existence test that fails for another
// reason than a missing file stops it with its error. The compaction or
// rebuild of the ageing file runs as in the module, through the notices,
// and so does the repair of what cut writes left.
bool OpenClientFilesForAdding(ClientFiles& clientFiles, LongOperationNotices& notices);

}  // namespace custaddr
