#include "printing/address_printout.h"

#include <string>

#include "ageing/period_amounts.h"
#include "console/input_helpers.h"
#include "console/screen_lines.h"
#include "files/encoding.h"
#include "printing/printout.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "run/entry_lines.h"
#include "run/locations.h"
#include "text/text.h"

namespace custaddr {

namespace {

constexpr int kClientsOnPage = 6;
constexpr int kLinesOnPage = 54;

constexpr int kAddressFields[] = {address_field::kName, address_field::kAddress1, address_field::kAddress2,
                                  address_field::kAddress3, address_field::kAddress4};

// Key and address record numbers share the valid range of address records.
bool RecordNoInRange(int recordNo) { return IsAddressRecordNo(recordNo); }

// False when the operator leaves with RETURN: nothing is printed then.
bool AskPrintoutForm(Module& module) {
  Screen& screen = module.screen();
  screen.ClearScreen();
  for (;;) {
    PrintLine(screen, "     Print Phone #'s & Everything, E, Or Only Address, O ?");
    PrintZoneLine(screen, " ");
    const std::string key = module.console.ReadKey();
    if (key == kReturnKey) return false;
    const std::string form = NormaliseInput(key);
    screen.ClearScreen();
    if (form == "E" || form == "O") {
      module.print.printoutForm = form;
      return true;
    }
  }
}

void PrintFieldLine(Module& module, std::string_view label, int handle, int fieldNo) {
  Printer& printer = module.printer;
  printer.PrinterZoneSeparator();
  printer.PrinterText(label);
  printer.PrinterText(module.clientFiles.files.Field(handle, fieldNo));
  printer.PrinterNewLine();
}

void PrintEverything(Module& module) {
  Printer& printer = module.printer;
  for (int line = 0; line < 5; ++line) {
    PrintFieldLine(module, EntryLabel(entry_line::kName + line), handle::kAddress, kAddressFields[line]);
  }
  PrintFieldLine(module, EntryLabel(entry_line::kBillingName), handle::kKey, key_field::kBillingName);
  PrintFieldLine(module, EntryLabel(entry_line::kReLine), handle::kKey, key_field::kReLine);
  // From column 1, so the amount field stands under the other fields (columns 34 to 43).
  printer.PrinterText(
      FormatUsing("                Present Bal:  8) $$####,.##", module.periodAmounts.totalDue));
  printer.PrinterNewLine();
  PrintFieldLine(module, EntryLabel(entry_line::kRateVersion), handle::kKey, key_field::kRateVersion);
  PrintBlankPrinterLine(printer);
}

// A note line (a telephone number and the like) begins with "@".
int PrintOnlyAddress(Module& module) {
  Printer& printer = module.printer;
  int lines = 0;
  for (const int fieldNo : kAddressFields) {
    const std::string field = module.clientFiles.files.Field(handle::kAddress, fieldNo);
    if (field.starts_with('@')) continue;
    printer.PrinterZoneSeparator();
    printer.PrinterText(field);
    printer.PrinterNewLine();
    ++lines;
  }
  PrintBlankPrinterLine(printer);
  PrintBlankPrinterLine(printer);
  return lines + 2;
}

// Ends a full page: the footer, then the pause when the printout pauses per
// page; false when the operator abandons the printout there.
bool EndPage(Module& module) {
  PrintPageFooter(module);
  return !module.print.pausePerPage || ChangePaperPause(module);
}

// Prints the current client's block and applies its form's page rule.
bool PrintClientBlock(Module& module) {
  PrintState& print = module.print;
  if (print.printoutForm == "E") {
    PrintEverything(module);
    if (++print.clientsOnPage < kClientsOnPage) return true;
    const bool goOn = EndPage(module);
    print.clientsOnPage = 0;
    return goOn;
  }
  print.linesOnPage += PrintOnlyAddress(module);
  if (print.linesOnPage <= kLinesOnPage) return true;
  const bool goOn = EndPage(module);
  // The line end after the form feed leaves the new page's first line empty.
  print.linesOnPage = 1;
  return goOn;
}

enum class Advance { kClient, kEnd };

// Moves to the next client to print and reads it; entries whose record
// numbers are out of range are passed over.
Advance AdvanceToNextClient(Module& module) {
  BrowseState& browse = module.browse;
  const NameIndex& index = module.clientFiles.nameIndex;
  for (;;) {
    ++browse.currentPosition;
    if (browse.currentPosition > index.indexSize) return Advance::kEnd;
    const NameIndexEntry& entry = index[browse.currentPosition];
    // A removed entry, whether removed in this run (record number 0) or carried
    // in the key file under the marker, may have live names after it ("~", É).
    if (entry.indexRecordNo == 0 || entry.indexName == kRemovalMarker) continue;
    if (!RecordNoInRange(entry.indexRecordNo)) continue;

    module.clientFiles.files.ReadRecord(handle::kKey, entry.indexRecordNo);
    const int addressRecordNo =
        DecodeInt16(module.clientFiles.files.Field(handle::kKey, key_field::kAddressRecordNo));
    if (!RecordNoInRange(addressRecordNo)) continue;

    browse.currentKeyRecord = entry.indexRecordNo;
    browse.currentAddressRecord = addressRecordNo;
    browse.currentAgeingRecord =
        DecodeInt16(module.clientFiles.files.Field(handle::kKey, key_field::kAgeingRecordNo));
    LoadPeriodAmounts(module.clientFiles, module.browse.currentKeyRecord, module.browse.currentAgeingRecord,
                      module.periodAmounts);
    module.clientFiles.files.ReadRecord(handle::kAddress, addressRecordNo);
    return Advance::kClient;
  }
}

}  // namespace

Next PrintAddresses(Module& module) {
  module.location = location::kAddressPrintout;
  PrintState& print = module.print;
  if (!AskPrintoutForm(module)) return {Step::kPrintMenu};
  ShowPrinterSetUp(module, print.clientsOnPage);
  ShowAbortHint(module);

  PrintJob job(module.printer);
  for (;;) {
    print.lastAbortKey = module.console.PollKey();
    if (IsAbortKey(print.lastAbortKey)) break;
    if (!PrintClientBlock(module)) break;
    if (AdvanceToNextClient(module) == Advance::kEnd) return FinishPrintout(module, job);
  }
  return AbortPrintout(module, job);
}

}  // namespace custaddr
