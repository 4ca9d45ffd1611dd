#pragma once

#include <string>

#include "console/printer.h"
#include "run/module.h"
#include "run/steps.h"

namespace custaddr {

// What every printout shares: the set-up prompt, the abort hint and the poll
// for the abort key, the page footer and form feed, the change-paper pause,
// and the print job that each printout is.

// One printout is one print job. End() closes it at the natural end and at
// an abort; a printout left by an error closes it on the way out, so no pipe
// stays half-open and the next printout is a job of its own.
class PrintJob {
 public:
  explicit PrintJob(Printer& printer) : printer_(printer) {}
  ~PrintJob() {
    if (!ended_) printer_.AbandonPrintout();
  }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  void End() {
    ended_ = true;
    printer_.EndPrintout();
  }

 private:
  Printer& printer_;
  bool ended_ = false;
};

// The printer set-up prompt: counts the printout's pages from 0, with
// `pageCounter` (namesOnPage or clientsOnPage), and waits for RETURN.
void ShowPrinterSetUp(Module& module, int& pageCounter);
// "Press  A  To Abort Print" on a cleared screen; nothing when the printout
// pauses per page. The screen is drawn at once either way.
void ShowAbortHint(Module& module);
// The next page number in column 33, then the form feed; the finished page
// goes to the printer in one write.
void PrintPageFooter(Module& module);
// Code 12 and a line end.
void PrintFormFeed(Printer& printer);
// A printer line holding one blank.
void PrintBlankPrinterLine(Printer& printer);
// The change-paper pause: false when the operator abandons the printout.
bool ChangePaperPause(Module& module);
// The natural end: a cleared screen, the form feed, the job closed.
Next FinishPrintout(Module& module, PrintJob& job);
// The abort key: no form feed; the job closed on a cleared screen.
Next AbortPrintout(Module& module, PrintJob& job);

inline bool IsAbortKey(const std::string& key) { return key == "A" || key == "a"; }

}  // namespace custaddr
