#pragma once

#include "run/module.h"

namespace custaddr {

// Writes the client being added as a batch of one of the writer of new
// clients (ageing/new_clients.h), in its order: the address record (its own,
// reserved at the address step, or the base client's it shares), the ageing
// header with the zero-filled record after it, the client's ageing record
// with the opening balance as typed, its key record at the end of the key
// file, the key header. The name goes to the end of the index; index and key
// file are marked unsorted. Until the key header is written no stored client
// points to anything written here, apart from an address record shared with
// its base client, so a run that ends part-way loses at most this client.
void CommitNewClient(Module& module);

}  // namespace custaddr
