#pragma once

// Every operation of the module that writes a client file, driven through the
// whole module by its keys, and what the tests of disk faults, power cuts and
// flushes need to know of each.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/faulty_disk.h"
#include "support/harness.h"
#include "support/power_cut.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {

struct ClientOperation {
  const char* what;
  std::function<void(Harness&)> prepare;
  std::string code;               // the billing code it works on
  std::string before;             // the keys up to the operation
  std::string keys;               // the operation's own keys; it writes after the last of them
  std::string done;               // what the key wait after it shows; empty when the run ends there
  std::set<std::string> changed;  // the billing names it may change or remove (12 characters)
  // The keys of a later start-up that opens the billing code and leaves
  // through X, finishing whatever the opening and the exit finish.
  std::string reopen;
};

// The table of operations.
const std::vector<ClientOperation>& ClientOperations();
// The operation of the table that does `what`.
const ClientOperation& FindOperation(std::string_view what);

// One run of an operation, and where, in the key waits and the disk's
// counts and journal, the operation began.
struct OperationRun {
  Harness harness;
  std::size_t firstKeyWait = 0;  // the wait for the operation's first key
  FaultyDisk::Counts countsBefore{};
  std::size_t journalBefore = 0;
  FolderSnapshot filesBefore;
  Outcome outcome{};
};

// Prepares the files and runs the keys; `arm` is given the disk as the
// operation's first key is about to be read.
void RunOperation(const ClientOperation& operation, OperationRun& run,
                  const std::function<void(FaultyDisk&)>& arm = {});

// Every live billing name of the billing code with its key record (its
// ageing record number blanked, as a compaction or rebuild renumbers it), its
// address record and its ageing record.
using Clients = std::map<std::string, std::string>;
Clients StoredClients(const FolderFiles& files, std::string_view code);

// What a cut may never leave, whatever a later opening would put right: a
// live billing name leading to an address record marked removed, to a
// summary record marked released, or more billing names holding an ageing
// record than the ageing header counts in use.
std::vector<std::string> ReleasedRecordsOfLiveNames(const FolderFiles& files, std::string_view code);

// A later start-up on the files a run left, that opens the billing code and
// leaves it (the operation's `reopen` keys): the clients it then finds and
// the checker's report of the files.
struct Reopened {
  Clients clients;
  CheckReport report;
};
Reopened Reopen(const ClientOperation& operation, const FolderFiles& left);

void ExpectClean(const CheckReport& report);
// Every client stored before is as it was, but for the ones the operation
// changes, which are as before or as the operation leaves them (`done`).
void ExpectClientsKept(const Clients& before, const Clients& done, const Clients& left,
                       const std::set<std::string>& changed);

// What the journal holds, up to `length` entries, that no flush has made
// last yet: writes to a file not flushed since, names created, renamed or
// deleted in a folder not flushed since.
std::vector<std::string> Unflushed(const std::vector<FaultyDisk::Entry>& journal, std::size_t length);

}  // namespace custaddr::test
