#include "ageing/freed_records.h"

#include "files/encoding.h"
#include "records/key_file.h"
#include "records/summary_file.h"

namespace custaddr {

namespace {

// The billing programs read this value in voidMark as "released".
constexpr int kReleasedMark = 32000;

// A period outside 1..4 reads summaryRecordNo1.
int SummaryRecordField(int period) {
  if (period < 1 || period > 4) return key_field::kSummaryRecordNo1;
  return SummaryRecordNoField(period);
}

}  // namespace

void ReleaseSummaryRecord(Module& module) {
  FileTable& files = module.files;
  const int recordNo =
      DecodeInt16(files.Field(handle::kKey, SummaryRecordField(module.ageing.currentPeriod)));
  if (recordNo <= 1) return;

  files.ReadRecord(handle::kSummary, recordNo);
  files.SetField(handle::kSummary, summary_field::kVoidMark, EncodeInt16(kReleasedMark));
  files.WriteRecord(handle::kSummary, recordNo);
}

}  // namespace custaddr
