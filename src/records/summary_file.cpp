#include "records/summary_file.h"

namespace custaddr {

void OpenSummaryFile(ClientFiles& clientFiles) {
  clientFiles.files.Close(handle::kSummary);
  clientFiles.files.OpenRecordFile(handle::kSummary, clientFiles.ClientFile(".SUM"), kSummaryRecordLength);
  clientFiles.files.DefineFields(handle::kSummary, FieldWidths(kSummaryLayout));
}

}  // namespace custaddr
