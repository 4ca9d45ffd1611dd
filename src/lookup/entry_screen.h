#pragma once

#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// The entry screen of the client at browse.currentPosition: nine numbered
// lines and the key menu, then its keys. None of these clears the screen
// first: callers clear it or leave a message above the entry.

// Loads and shows the entry at currentPosition; the file counts as empty
// when position 1 holds no live entry, and an entry that is removed (or lies
// beyond the index) completes the browse.
Next ShowEntry(Module& module);
// Reads the key record currentKeyRecord again and shows the entry: after a line was changed.
Next ReloadEntry(Module& module);
// Writes the entry from the copies held in the browse state and the key
// record in the key buffer, without reading the key or address record.
Next RepaintEntry(Module& module);
// Ends a pass through the index with its message and starts again at position 1.
Next CompleteBrowse(Module& module);

}  // namespace custaddr
