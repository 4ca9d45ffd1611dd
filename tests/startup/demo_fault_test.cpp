// The demo with the disk failing at each of its calls in turn, the run
// stopped there, and every state a power cut could leave: DEMO is either
// without client files, for the demo to write again, or it opens with each
// of its clients whole or absent and the checker finds nothing.
#include <gtest/gtest.h>

#include <iostream>
#include <span>

#include "client_operations.h"
#include "demo/demo_clients.h"
#include "text/dos_error.h"

namespace custaddr::test {

namespace {

// Open, leave through X: the exit sorts and writes the key file as the demo does.
const ClientOperation kDemo{"the demo", {}, "DEMO", "", "", "", {}, "\rDEMO\rX"};

struct DemoRun {
  Harness harness;
  FaultyDisk::Counts countsBefore{};
  FolderSnapshot filesBefore;
  std::size_t journalBefore = 0;
};

void RunDemo(DemoRun& run, const std::function<void(FaultyDisk&)>& arm = {}) {
  Harness& harness = run.harness;
  harness.WriteDiskDrive("B\r\n");
  // The set-up programs' files, so that a later start-up gets as far as DEMO's own.
  harness.folder.Write("DEMO.TOT", "");
  harness.folder.Write("DEMO0.CDE", "");
  run.countsBefore = harness.disk.AllCounts();
  run.journalBefore = harness.disk.Journal().size();
  run.filesBefore = TakeSnapshot(harness.disk, harness.folder.path());
  if (arm) arm(harness.disk);
  try {
    WriteDemoClients(harness.module.clientFiles);
  } catch (const DosError&) {
  } catch (const RunStopped&) {
  }
}

// Without a key file, and without the renames of new files begun, DEMO has
// no client file at all.
bool HasClientFiles(const FolderFiles& files) {
  return files.contains("DEMO.KEY") || (files.contains("DEMO.ADD") && files.contains("DEMO.$KE"));
}

void ExpectSoundOrAbsent(const FolderFiles& left, const Clients& done) {
  if (!HasClientFiles(left)) {
    for (const char* name : {"DEMO.ADD", "DEMO.AGE", "DEMO.SUM"}) EXPECT_FALSE(left.contains(name)) << name;
    return;
  }
  const Reopened reopened = Reopen(kDemo, left);
  ExpectClean(reopened.report);
  for (const auto& [name, bytes] : reopened.clients) {
    ASSERT_TRUE(done.contains(name)) << name;
    EXPECT_EQ(bytes, done.at(name)) << name;
  }
}

TEST(DemoFaultTest, AFailureOrACutAnywhereLeavesDemoWholeOrWithout) {
  DemoRun clean;
  RunDemo(clean);
  const FolderFiles finished = ReadFolder(clean.harness.folder.path());
  const Clients done = Reopen(kDemo, finished).clients;
  ASSERT_EQ(done.size(), 13U);

  int faultsTried = 0;
  for (const DiskFault& fault :
       FaultsAtEveryCall(clean.countsBefore, clean.harness.disk.AllCounts(),
                         {DiskCall::kOpen, DiskCall::kWrite, DiskCall::kFlush, DiskCall::kRename})) {
    SCOPED_TRACE(fault.Describe());
    ++faultsTried;
    DemoRun faulted;
    RunDemo(faulted, [&](FaultyDisk& disk) { fault.ArmOn(disk); });
    ExpectSoundOrAbsent(ReadFolder(faulted.harness.folder.path()), done);
    if (HasFailure()) return;
  }

  const std::span journal = std::span(clean.harness.disk.Journal()).subspan(clean.journalBefore);
  int statesTried = 0;
  for (const PowerCutState& state : PowerCutStates(clean.filesBefore, journal)) {
    SCOPED_TRACE(state.what);
    ++statesTried;
    ExpectSoundOrAbsent(state.files, done);
    if (HasFailure()) return;
  }
  std::cout << "[          ] " << faultsTried << " fault points and " << statesTried
            << " power-cut states of the demo\n";
}

}  // namespace
}  // namespace custaddr::test
