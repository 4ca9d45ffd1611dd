// Every operation that writes a client file, with the disk failing at each of
// its calls in turn, and with the flushes that must come before the screen
// shows it done.
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "client_operations.h"
#include "run/module.h"
#include "text/dos_error.h"

namespace custaddr::test {
namespace {

// The calls that change the disk, each failed the way it fails on a full
// disk, a failing one and a read-only one.
struct FaultKind {
  DiskCall call;
  int errnoValue;
};
constexpr FaultKind kFaultKinds[] = {
    {DiskCall::kWrite, ENOSPC}, {DiskCall::kWrite, EIO},    {DiskCall::kFlush, EIO},
    {DiskCall::kOpen, EROFS},   {DiskCall::kRename, EROFS}, {DiskCall::kDelete, EROFS},
};

std::string ErrorLine(int errnoValue) {
  return "*** ERROR NO.  " + std::to_string(DosErrorFromErrno(errnoValue)) + "  AT LINE NO. ";
}

// The calls of a kind the operation made, counted from its start: every one,
// but for the opens only those that created a file (an open of a file that
// is there writes nothing, and the existence tests have handlers of their own).
std::vector<int> WritePoints(const OperationRun& run, DiskCall call) {
  std::vector<int> points;
  const FaultyDisk& disk = run.harness.disk;
  const int before = run.countsBefore[static_cast<std::size_t>(call)];
  if (call != DiskCall::kOpen) {
    for (int n = 1; n <= disk.Count(call) - before; ++n) points.push_back(n);
    return points;
  }
  for (std::size_t i = run.journalBefore; i < disk.Journal().size(); ++i) {
    const FaultyDisk::Entry& entry = disk.Journal()[i];
    if (entry.call == DiskCall::kOpen) points.push_back(entry.callNo - before);
  }
  return points;
}

TEST(DiskFaultTest, AFailedCallAnywhereIsReportedAndLosesNothingStored) {
  for (const ClientOperation& operation : ClientOperations()) {
    int faultsTried = 0;
    SCOPED_TRACE(operation.what);
    OperationRun clean;
    RunOperation(operation, clean);
    const std::vector<KeyWait>& cleanWaits = clean.harness.KeyWaits();
    const std::size_t afterKeys = clean.firstKeyWait + operation.keys.size();
    if (operation.done.empty()) {
      EXPECT_EQ(clean.outcome.kind, Outcome::Kind::kExit);
    } else {
      ASSERT_EQ(cleanWaits.size(), afterKeys + 1) << clean.harness.Dump();
      ASSERT_NE(cleanWaits.back().Text().find(operation.done), std::string::npos) << cleanWaits.back().Text();
    }
    const Clients before = StoredClients(clean.filesBefore.files, operation.code);
    const Reopened done = Reopen(operation, ReadFolder(clean.harness.folder.path()));
    ExpectClean(done.report);

    for (const FaultKind& kind : kFaultKinds) {
      for (const int n : WritePoints(clean, kind.call)) {
        SCOPED_TRACE(std::string(DiskCallName(kind.call)) + " " + std::to_string(n) + " fails, errno " +
                     std::to_string(kind.errnoValue));
        ++faultsTried;
        OperationRun faulted;
        RunOperation(operation, faulted,
                     [&](FaultyDisk& disk) { disk.FailAt(kind.call, n, kind.errnoValue); });

        // The trap's line is the first thing shown after the operation's
        // keys, and the only one: nothing was shown as done.
        const std::vector<KeyWait>& waits = faulted.harness.KeyWaits();
        ASSERT_EQ(waits.size(), afterKeys + 1) << faulted.harness.Dump();
        EXPECT_NE(waits.back().Text().find(ErrorLine(kind.errnoValue)), std::string::npos)
            << waits.back().Text();
        if (!operation.done.empty()) {
          EXPECT_EQ(waits.back().Text().find(operation.done), std::string::npos);
        }

        const Reopened left = Reopen(operation, ReadFolder(faulted.harness.folder.path()));
        ExpectClean(left.report);
        ExpectClientsKept(before, done.clients, left.clients, operation.changed);
      }
    }
    std::cout << "[          ] " << faultsTried << " fault points of " << operation.what << "\n";
  }
}

// At every key wait, from the start-up on, whatever the run wrote has been
// flushed, names created and renamed included: what the screen shows as
// done outlasts a power cut.
TEST(DiskFaultTest, EveryKeyWaitFollowsTheFlushOfWhatWasWritten) {
  for (const ClientOperation& operation : ClientOperations()) {
    SCOPED_TRACE(operation.what);
    OperationRun run;
    RunOperation(operation, run);
    const auto& journal = run.harness.disk.Journal();
    ASSERT_GT(journal.size(), run.journalBefore) << "the operation wrote nothing";
    const std::vector<KeyWait>& waits = run.harness.KeyWaits();
    for (std::size_t i = 0; i < waits.size(); ++i) {
      for (const std::string& what : Unflushed(journal, waits[i].journalLength)) {
        ADD_FAILURE() << what << " is not flushed at key wait " << i << ":\n" << waits[i].Text();
      }
    }
    for (const std::string& what : Unflushed(journal, journal.size())) {
      ADD_FAILURE() << what << " is not flushed at the end of the run";
    }
  }
}

// A failure that no step handles (a fault of the program) still ends the
// run with what it wrote on the disk and every file closed; should the
// closing fail as well, the run ends telling both.
TEST(DiskFaultTest, AnUnexpectedFailureStillFlushesAndClosesTheFiles) {
  struct Case {
    const char* what;
    bool closingFails;
  };
  constexpr Case kCases[] = {{"the closing succeeds", false}, {"the closing flush fails", true}};
  constexpr std::string_view kFault = "a fault of the program";
  const ClientOperation& operation =
      FindOperation("the address printout of a client without an ageing record");
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    OperationRun run;
    Harness& harness = run.harness;
    // DAVIS's block is printed right after DAVIS was handed its ageing record.
    harness.printerPort.onWrite = [&](std::string_view bytes) {
      if (bytes.find("DAVIS LTD") == std::string_view::npos) return;
      if (test.closingFails) harness.disk.FailAt(DiskCall::kFlush, 1, EIO);
      throw std::out_of_range(std::string(kFault));
    };
    try {
      RunOperation(operation, run);
      ADD_FAILURE() << "the run ended without the failure";
    } catch (const std::out_of_range& error) {
      EXPECT_FALSE(test.closingFails) << error.what();
    } catch (const std::runtime_error& error) {
      EXPECT_TRUE(test.closingFails) << error.what();
      EXPECT_NE(std::string_view(error.what()).find(kFault), std::string_view::npos) << error.what();
      EXPECT_NE(std::string_view(error.what()).find("ACME."), std::string_view::npos) << error.what();
    }
    const auto& journal = harness.disk.Journal();
    ASSERT_GT(journal.size(), run.journalBefore) << "nothing was written before the failure";
    if (!test.closingFails) {
      EXPECT_EQ(Unflushed(journal, journal.size()), std::vector<std::string>{});
    }
    for (const int fileHandle : {handle::kAddress, handle::kKey, handle::kAgeing, handle::kSummary}) {
      EXPECT_FALSE(harness.files.IsOpen(fileHandle)) << "handle " << fileHandle;
    }
  }
}

}  // namespace
}  // namespace custaddr::test
