#include "records/summary_file.h"

#include <vector>

namespace custaddr {

namespace {
std::vector<std::size_t> SummaryFieldWidths() {
  std::vector<std::size_t> widths{12};
  widths.insert(widths.end(), 12, 8);
  widths.push_back(4);
  widths.push_back(2);
  return widths;
}
}  // namespace

void OpenSummaryFile(Module& module) {
  module.files.Close(handle::kSummary);
  module.files.OpenRecordFile(handle::kSummary, module.ClientFile(".SUM"), kSummaryRecordLength);
  module.files.DefineFields(handle::kSummary, SummaryFieldWidths());
}

}  // namespace custaddr
