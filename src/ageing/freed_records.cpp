#include "ageing/freed_records.h"

#include "files/encoding.h"
#include "records/key_file.h"
#include "records/summary_file.h"

namespace custaddr {

namespace {

// The billing programs read this value in voidMark as "released".
constexpr int kReleasedMark = 32000;

}  // namespace

void ReleaseSummaryRecord(ClientFiles& clientFiles) {
  FileTable& files = clientFiles.files;
  const int recordNo = PeriodSummaryPointer(clientFiles);
  if (recordNo <= 1) return;

  files.ReadRecord(handle::kSummary, recordNo);
  files.SetField(handle::kSummary, summary_field::kVoidMark, EncodeInt16(kReleasedMark));
  files.WriteRecord(handle::kSummary, recordNo);
}

}  // namespace custaddr
