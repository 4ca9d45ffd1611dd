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

// Makes the four client files as "O" makes them at the missing-file
// questions, under their work names, with the lock of LockNewKeyFile held;
// each lasts before the renames, and each rename before the next, so the
// lock passes to the key file with its name. Handles 1, 2, 4 and 8 are
// closed afterwards, for the opening of the files under their own names.
void MakeNewClientFiles(ClientFiles& clientFiles, LongOperationNotices& notices);

}  // namespace custaddr
