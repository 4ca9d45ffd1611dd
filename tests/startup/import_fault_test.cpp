// The import with the disk failing at each of its calls in turn, the run
// stopped there, and every state a power cut could leave: every client stored
// before is as it was after the next opening, each imported one is whole or
// absent, and the checker finds nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <sstream>

#include "client_operations.h"
#include "startup/tool_commands.h"
#include "support/client_fixture.h"

namespace custaddr::test {
namespace {

// Three clients: one sharing the address of a client stored before (where
// there is none, it takes an address of its own), one sharing that of a
// client earlier in the file; the first and the last with figures of their own.
const std::string kClients =
    "Billing Name,Name,Address 1,Start Balance,Charges,Credits,Shares Address Of\r\n"
    "NEWONE,New One Ltd,1 New Street,10.25,2,3,\r\n"
    "ADAMS.2,,,,,,ADAMS\r\n"
    "NEWONE.2,,,,7.5,,NEWONE\r\n";

// A billing code with clients, and one whose client files the import makes.
struct ImportCase {
  const char* what;
  const char* operation;  // the operation of the table whose files and reopening it takes
  std::set<std::string> imported;
  std::function<void(Harness&)> more = {};  // after the operation's own preparation
  std::string input = kClients;
};

// An address book's CSV in Windows-1252: billing names made from the names,
// one numbered after a name of the file, one after a stored name.
const std::string kAddressBookClients =
    "First Name,Last Name,Organization Name,Address 1 - Street,Phone 1 - Value\r\n"
    "J\xF6rg,M\xFCller,,1 New Street,0221 1\r\n"
    "J\xF6rg,M\xFCller,,2 New Street,\r\n"
    ",,Adams,,\r\n";

// ACME with a removed address record after its clients' ones, which the
// first client imported is handed.
void AddRemovedAddress(Harness& harness) {
  const std::string address = harness.folder.Read("ACME.ADD");
  harness.folder.Write("ACME.ADD", AddressHeaderBytes(" 13", " 11") + address.substr(128) +
                                       AddressRecordBytes("||||||||.|||"));
}
// The same with two removed records, which three clients of their own
// address are handed in one pass before one more is appended.
void AddTwoRemovedAddresses(Harness& harness) {
  const std::string address = harness.folder.Read("ACME.ADD");
  harness.folder.Write("ACME.ADD", AddressHeaderBytes(" 14", " 11") + address.substr(128) +
                                       AddressRecordBytes("||||||||.|||") +
                                       AddressRecordBytes("||||||||.|||"));
}
const ImportCase kCases[] = {
    {"into ACME",
     "the commit of a new client",
     {Padded("NEWONE", 12), Padded("ADAMS.2", 12), Padded("NEWONE.2", 12)}},
    {"into ACME, reusing a removed address",
     "the commit of a new client",
     {Padded("NEWONE", 12), Padded("ADAMS.2", 12), Padded("NEWONE.2", 12)},
     AddRemovedAddress},
    {"into ACME, compacting its ageing file as it opens",
     "the compaction as the billing code opens",
     {Padded("NEWONE", 12), Padded("ADAMS.2", 12), Padded("NEWONE.2", 12)}},
    {"into ACME, finishing what cut writes left",
     "the repair of what cut writes left, as the billing code opens",
     {Padded("NEWONE", 12), Padded("ADAMS.2", 12), Padded("NEWONE.2", 12)}},
    {"into NEWCO, made anew",
     "O for a missing address file",
     {Padded("NEWONE", 12), Padded("ADAMS.2", 12), Padded("NEWONE.2", 12)}},
    {"into ACME, from an address book's CSV",
     "the commit of a new client",
     {Padded("JORGMULLER", 12), Padded("JORGMULLER2", 12), Padded("ADAMS2", 12)},
     {},
     kAddressBookClients},
    {"into ACME, from an address book's CSV, reusing two removed addresses",
     "the commit of a new client",
     {Padded("JORGMULLER", 12), Padded("JORGMULLER2", 12), Padded("ADAMS2", 12)},
     AddTwoRemovedAddresses,
     kAddressBookClients},
};

// The clients the import adds, and those the opening may remove.
std::set<std::string> Changed(const ImportCase& c, const ClientOperation& operation) {
  std::set<std::string> changed = c.imported;
  changed.insert(operation.changed.begin(), operation.changed.end());
  return changed;
}

struct ImportRun {
  Harness harness;
  FaultyDisk::Counts countsBefore{};
  std::size_t journalBefore = 0;
  FolderSnapshot filesBefore;
  int status = -1;
  std::string err;
  bool stopped = false;
};

void RunImportOf(const ClientOperation& operation, const ImportCase& c, ImportRun& run,
                 const std::function<void(FaultyDisk&)>& arm = {}) {
  Harness& harness = run.harness;
  operation.prepare(harness);
  if (c.more) c.more(harness);
  run.countsBefore = harness.disk.AllCounts();
  run.journalBefore = harness.disk.Journal().size();
  run.filesBefore = TakeSnapshot(harness.disk, harness.folder.path());
  if (arm) arm(harness.disk);
  std::istringstream in(c.input);
  std::ostringstream err;
  try {
    run.status =
        RunImport(harness.drives, {ImportFormat::kCsv, operation.code, "-", false}, in, err, harness.disk);
  } catch (const RunStopped&) {
    run.stopped = true;
  }
  run.err = err.str();
}

TEST(ImportFaultTest, AFailureOrAStopAtAnyCallLosesNothingStored) {
  for (const ImportCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const ClientOperation& operation = FindOperation(c.operation);
    ImportRun clean;
    RunImportOf(operation, c, clean);
    ASSERT_EQ(clean.status, 0) << clean.err;
    const Clients before = StoredClients(clean.filesBefore.files, operation.code);
    const Reopened done = Reopen(operation, ReadFolder(clean.harness.folder.path()));
    ExpectClean(done.report);
    for (const std::string& name : c.imported) EXPECT_TRUE(done.clients.contains(name)) << name;

    int faultsTried = 0;
    for (const DiskFault& fault : FaultsAtEveryCall(clean.countsBefore, clean.harness.disk.AllCounts(),
                                                    {DiskCall::kOpen, DiskCall::kWrite, DiskCall::kFlush})) {
      SCOPED_TRACE(fault.Describe());
      ++faultsTried;
      ImportRun faulted;
      RunImportOf(operation, c, faulted, [&](FaultyDisk& disk) { fault.ArmOn(disk); });
      if (!fault.stop && !faulted.stopped) {
        // A failed call is told: an open of a set-up file as that file missing,
        // as the module's opening takes it.
        EXPECT_EQ(faulted.status, 2) << faulted.err;
        EXPECT_NE(faulted.err.find("custaddr: cannot import into " + operation.code + ": "),
                  std::string::npos)
            << faulted.err;
      }
      const Reopened left = Reopen(operation, ReadFolder(faulted.harness.folder.path()));
      ExpectClean(left.report);
      ExpectClientsKept(before, done.clients, left.clients, Changed(c, operation));
      if (HasFailure()) return;
    }
    std::cout << "[          ] " << faultsTried << " fault points of the import " << c.what << "\n";
  }
}

TEST(ImportFaultTest, EveryPowerCutStateOpensWithEveryClientWholeOrAbsent) {
  for (const ImportCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const ClientOperation& operation = FindOperation(c.operation);
    ImportRun clean;
    RunImportOf(operation, c, clean);
    ASSERT_EQ(clean.status, 0) << clean.err;
    const FolderFiles finished = ReadFolder(clean.harness.folder.path());
    const std::span journal = std::span(clean.harness.disk.Journal()).subspan(clean.journalBefore);
    const Clients before = StoredClients(clean.filesBefore.files, operation.code);
    const Clients done = Reopen(operation, finished).clients;

    // Once the import has ended, everything it did lasts.
    for (const PowerCutState& state : PowerCutStatesAtTheEnd(clean.filesBefore, journal)) {
      EXPECT_EQ(state.files, finished) << state.what << " differs from the finished files";
    }
    int statesTried = 0;
    for (const PowerCutState& state : PowerCutStates(clean.filesBefore, journal)) {
      SCOPED_TRACE(state.what);
      ++statesTried;
      const Reopened left = Reopen(operation, state.files);
      // A file torn inside a record appended beyond every count is no finding.
      ExpectClean(left.report);
      ExpectClientsKept(before, done, left.clients, Changed(c, operation));
      // All of the file's clients or none: one key header write counts them.
      std::size_t present = 0;
      for (const std::string& name : c.imported) present += left.clients.contains(name) ? 1 : 0;
      EXPECT_TRUE(present == 0 || present == c.imported.size()) << present << " of the imported clients";
      if (HasFailure()) {
        ADD_FAILURE() << "the journal:\n" << DescribeJournal(clean.filesBefore, journal);
        return;
      }
    }
    std::cout << "[          ] " << statesTried << " power-cut states of the import " << c.what << " ("
              << journal.size() << " journal entries)\n";
  }
}

}  // namespace
}  // namespace custaddr::test

namespace custaddr::test {
namespace {

// What a cut import into a billing code without client files can leave is
// as before (no client file) or whole: the next opening asks no question
// about a missing file and finds the files consistent.
void ExpectAsBeforeOrWhole(const FolderFiles& left) {
  std::size_t clientFiles = 0;
  for (const char* name : {"NEWCO.ADD", "NEWCO.KEY", "NEWCO.AGE", "NEWCO.SUM"})
    clientFiles += left.count(name);
  if (clientFiles == 0) return;
  Harness next;
  WriteFolder(left, next.folder.path());
  next.Keys("\rNEWCO\rX");
  next.Run();
  for (const KeyWait& wait : next.KeyWaits())
    EXPECT_EQ(wait.Text().find("NOT FOUND"), std::string::npos) << wait.Text();
  ExpectClean(CheckBillingCode(next.drives, "B", "NEWCO"));
}

TEST(ImportFaultTest, ACutImportIntoANewBillingCodeLeavesItAsBeforeOrWhole) {
  const ImportCase& c = kCases[std::size(kCases) - 1];
  const ClientOperation& operation = FindOperation(c.operation);
  ImportRun clean;
  RunImportOf(operation, c, clean);
  ASSERT_EQ(clean.status, 0) << clean.err;
  const std::span journal = std::span(clean.harness.disk.Journal()).subspan(clean.journalBefore);
  for (const PowerCutState& state : PowerCutStates(clean.filesBefore, journal)) {
    SCOPED_TRACE(state.what);
    ExpectAsBeforeOrWhole(state.files);
    if (HasFailure()) return;
  }
  for (const DiskFault& fault : FaultsAtEveryCall(clean.countsBefore, clean.harness.disk.AllCounts())) {
    if (!fault.stop) continue;
    SCOPED_TRACE(fault.Describe());
    ImportRun stopped;
    RunImportOf(operation, c, stopped, [&](FaultyDisk& disk) { fault.ArmOn(disk); });
    ExpectAsBeforeOrWhole(ReadFolder(stopped.harness.folder.path()));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace custaddr::test
