// A power cut at any point of every operation that writes a client file:
// every state the disk can be left in holds no live billing name leading to
// a record released, opens with every client and its own figures, and once
// the screen shows the operation done, every state is the finished one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iostream>
#include <span>
#include <string_view>

#include "client_operations.h"

namespace custaddr::test {
namespace {

class PowerCutStatesTest : public testing::TestWithParam<const char*> {};

TEST_P(PowerCutStatesTest, EveryStateOpensWithEveryClientAndItsOwnFigures) {
  const ClientOperation& operation = FindOperation(GetParam());
  int statesTried = 0;
  OperationRun clean;
  RunOperation(operation, clean);
  const FolderFiles finished = ReadFolder(clean.harness.folder.path());
  const std::span journal = std::span(clean.harness.disk.Journal()).subspan(clean.journalBefore);
  const Clients before = StoredClients(clean.filesBefore.files, operation.code);
  const Clients done = Reopen(operation, finished).clients;
  const std::vector<std::string> leftBefore =
      ReleasedRecordsOfLiveNames(clean.filesBefore.files, operation.code);

  // Once the screen shows it done, or the run has ended, it is done on the disk.
  for (const PowerCutState& state : PowerCutStatesAtTheEnd(clean.filesBefore, journal)) {
    EXPECT_EQ(state.files, finished) << state.what << " differs from the finished files";
  }
  for (const PowerCutState& state : PowerCutStates(clean.filesBefore, journal)) {
    SCOPED_TRACE(state.what);
    ++statesTried;
    // As the cut leaves it, before any opening could put anything right;
    // what an older run left (the repair's case) is no fault of this one.
    for (const std::string& problem : ReleasedRecordsOfLiveNames(state.files, operation.code)) {
      if (std::find(leftBefore.begin(), leftBefore.end(), problem) == leftBefore.end())
        ADD_FAILURE() << problem;
    }
    const Reopened left = Reopen(operation, state.files);
    ExpectClean(left.report);
    ExpectClientsKept(before, done, left.clients, operation.changed);
    if (HasFailure()) {
      ADD_FAILURE() << "the journal:\n" << DescribeJournal(clean.filesBefore, journal);
      return;
    }
  }
  std::cout << "[          ] " << statesTried << " power-cut states of " << operation.what << " ("
            << journal.size() << " journal entries)\n";
}

std::vector<const char*> EveryOperation() {
  std::vector<const char*> names;
  for (const ClientOperation& operation : ClientOperations()) names.push_back(operation.what);
  return names;
}

std::string TestName(const testing::TestParamInfo<const char*>& info) {
  std::string name;
  bool upper = true;
  for (const char c : std::string_view(info.param)) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryWritingOperation, PowerCutStatesTest, testing::ValuesIn(EveryOperation()),
                         TestName);

// The flush of the folder after the compaction's swap fails: the swap may be
// undone by a power cut until something flushes the folder again. The next
// opening finishes the renumbering; no power cut during it or after it may
// leave key records renumbered for an ageing file that is the old one again.
TEST(PowerCutRecoveryTest, ASwapWhoseFlushFailedLastsBeforeTheKeyRecordsAreRenumbered) {
  const ClientOperation& operation = FindOperation("the compaction as the billing code opens");
  OperationRun clean;
  RunOperation(operation, clean);
  const auto& cleanJournal = clean.harness.disk.Journal();
  int swapFlush = 0;
  bool swapped = false;
  for (std::size_t i = clean.journalBefore; i < cleanJournal.size() && swapFlush == 0; ++i) {
    const FaultyDisk::Entry& entry = cleanJournal[i];
    swapped = swapped || entry.call == DiskCall::kRename;
    if (swapped && entry.call == DiskCall::kFlush && entry.file == 0) {
      swapFlush = entry.callNo - clean.countsBefore[static_cast<std::size_t>(DiskCall::kFlush)];
    }
  }
  ASSERT_GT(swapFlush, 0);

  Harness harness;
  operation.prepare(harness);
  const FolderSnapshot before = TakeSnapshot(harness.disk, harness.folder.path());
  const Clients clients = StoredClients(before.files, operation.code);
  harness.Keys(operation.before + operation.keys);
  harness.AtKeyWait(operation.before.size(), [&] { harness.disk.FailAt(DiskCall::kFlush, swapFlush, EIO); });
  harness.Run();
  ASSERT_NE(harness.KeyWaits().back().Text().find("*** ERROR NO. "), std::string::npos);
  harness.disk.ClearFaults();
  harness.Keys(operation.before + operation.keys);
  harness.Run();
  ASSERT_NE(harness.KeyWaits().back().Text().find(operation.done), std::string::npos);

  const std::vector<PowerCutState> states = PowerCutStates(before, harness.disk.Journal());
  std::cout << "[          ] " << states.size() << " power-cut states\n";
  for (const PowerCutState& state : states) {
    SCOPED_TRACE(state.what);
    const Reopened left = Reopen(operation, state.files);
    ExpectClean(left.report);
    EXPECT_EQ(left.clients, clients);
    if (HasFailure()) {
      ADD_FAILURE() << "the journal:\n" << DescribeJournal(before, harness.disk.Journal());
      return;
    }
  }
}

}  // namespace
}  // namespace custaddr::test
