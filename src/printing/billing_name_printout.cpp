#include "printing/billing_name_printout.h"

#include "printing/printout.h"
#include "run/locations.h"
#include "text/text.h"

namespace custaddr {

namespace {
constexpr int kNamesOnPage = 54;

void PrintName(Printer& printer, const NameIndexEntry& entry) {
  printer.PrinterZoneSeparator();
  printer.PrinterText(entry.indexName);
  printer.PrinterNewLine();
}
}  // namespace

Next PrintBillingNames(Module& module) {
  module.location = location::kBillingNamePrintout;
  PrintState& print = module.print;
  Printer& printer = module.printer;
  ShowPrinterSetUp(module, print.namesOnPage);
  ShowAbortHint(module);

  PrintJob job(printer);
  const NameIndex& index = module.clientFiles.nameIndex;
  for (int position = 1; position <= index.indexSize; ++position) {
    const NameIndexEntry& entry = index[position];
    // Live names may sort after the removed ones ("~", É): the list passes over them.
    if (entry.indexName == kRemovalMarker) continue;
    PrintName(printer, entry);
    if (++print.namesOnPage >= kNamesOnPage) {
      PrintBlankPrinterLine(printer);
      PrintPageFooter(module);
      print.namesOnPage = 0;
      if (print.pausePerPage && !ChangePaperPause(module)) return AbortPrintout(module, job);
      ShowAbortHint(module);
    }
    print.lastAbortKey = UpperCase(module.console.PollKey());
    if (print.lastAbortKey == "A") return AbortPrintout(module, job);
  }
  return FinishPrintout(module, job);
}

}  // namespace custaddr
