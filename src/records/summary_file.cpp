#include "records/summary_file.h"

namespace custaddr {

void OpenSummaryFile(Module& module) {
  module.files.Close(handle::kSummary);
  module.files.OpenRecordFile(handle::kSummary, module.ClientFile(".SUM"), kSummaryRecordLength);
  module.files.DefineFields(handle::kSummary, FieldWidths(kSummaryLayout));
}

}  // namespace custaddr
