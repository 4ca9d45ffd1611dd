#pragma once

#include "records/client_files.h"

namespace custaddr {

// Writes the four client files of billing code name DEMO on drive B, through
// the record layers, with a dozen fictional clients for a first look: names
// that share their first letters (for the look-up by prefix and browsing),
// two billing names that share one address, and one client with a bill in
// the current period whose bill-ending date is set. False, with nothing
// written, when DEMO already has a key file: client files are never overwritten.
bool WriteDemoClients(ClientFiles& clientFiles);

}  // namespace custaddr
