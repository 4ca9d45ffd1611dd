#pragma once

#include <string_view>

#include "ageing/ageing_file.h"
#include "records/client_files.h"
#include "records/long_operation_notices.h"

namespace custaddr {

// Rewrites the ageing file without the records released since it was last
// compacted, in key-file order (key record k gets ageing record k + 1), and
// opens it again. The copy is written in full under a temporary name and then
// put in the place of the old file in one step; its header carries the mark
// of an unfinished compaction until the key records hold their new numbers,
// which the opening that follows gives them.
void CompactAgeingFile(ClientFiles& clientFiles, LongOperationNotices& notices);

// Whether the ageing file's header, in the buffer of handle 4, says that its
// compaction is not finished: the key records may still hold old numbers.
bool CompactionUnfinished(const ClientFiles& clientFiles);
// The same for the bytes of an ageing header.
bool HeaderMarksUnfinishedCompaction(std::string_view header);
// Gives every key record with an ageing record the number k + 1 of its copy
// and flushes the key file. Whatever part of this was done before, doing it
// again gives the same key file, so a compaction cut short anywhere is
// finished by the next opening.
void FinishCompaction(ClientFiles& clientFiles, AgeingSwap swap);
// The ageing record that the copy of key record keyRecordNo's ageing record
// has in the compacted file.
inline int CompactedAgeingRecordNo(int keyRecordNo) { return keyRecordNo + 1; }
// Puts the mark of an unfinished compaction into a header in a buffer.
void MarkCompactionUnfinished(ClientFiles& clientFiles, int handle);

}  // namespace custaddr
