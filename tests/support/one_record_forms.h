#pragma once

#include "run/module.h"

namespace custaddr::test {

// The loading of the name index, the compaction and the key-file rewrite with
// one disk call per record: the yardstick that the block forms of the module
// must equal byte for byte (files, record buffers, screen), and that the
// benchmarks time them against.
void LoadNameIndexOneByOne(Module& module);
// The compaction of an ageing file whose key file holds names, with the
// re-opening that finishes the renumbering; the copy is NEWAGEXX.AGE.
void CompactAgeingFileOneByOne(Module& module);
void RewriteKeyFileOneByOne(Module& module);

}  // namespace custaddr::test
