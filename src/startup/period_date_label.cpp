#include "startup/period_date_label.h"

#include "text/text.h"

namespace custaddr {

namespace {
constexpr int kPeriodDatesRecord = 2;

std::string DatePart(const FileTable& files, int fieldNo) {
  const int n = RoundToInt(TextToNumber(files.Field(handle::kAgeing, fieldNo)));
  if (n < 1) return "00";
  const std::string text = NumberToText(n);
  // One or two digits lose the leading blank; longer numbers keep it.
  if (n < 100) return text.substr(1);
  return text;
}
}  // namespace

std::string PeriodDate(const FileTable& files, int period) {
  std::string date =
      DatePart(files, period) + "-" + DatePart(files, period + 4) + "-" + DatePart(files, period + 8);
  if (date.size() == 7) date += " ";
  if (date.size() == 6) date += "  ";
  return date;
}

void MakePeriodDateLabel(Module& module) {
  module.clientFiles.files.ReadRecord(handle::kAgeing, kPeriodDatesRecord);
  const int period = module.clientFiles.ageing.currentPeriod;
  const std::string date = PeriodDate(module.clientFiles.files, PeriodInForce(period));
  module.periodDateLabel = TextToNumber(date) < 1 ? "Start up" : date;
}

}  // namespace custaddr
