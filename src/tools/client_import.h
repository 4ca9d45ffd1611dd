#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/drive_map.h"
#include "records/client_files.h"
#include "records/long_operation_notices.h"
#include "tools/import_client.h"

namespace custaddr {

// The name of the prerequisite file (".TOT", "0.CDE") of clientFiles'
// billing code that is not there; none when both open. Any other failure to
// open one (a name DOS refuses, a folder, a disk error) is thrown. The set-up programs write them: the
// import, like the module, adds no client before they are there.
std::optional<std::string> MissingPrerequisite(ClientFiles& clientFiles);

// Whether a billing name (12 bytes, padded) is stored: the name index of
// the open files.
StoredNameTest StoredNames(const ClientFiles& clientFiles);

// The billing names the key file holds as it lies, read without a lock (none
// when it cannot be read), so a file can be read before the lock is taken.
// A reading made with them is checked against the open files under the lock
// (RecordedNameTest), and made again only where an answer changed.
std::set<std::string, std::less<>> StoredNamesAtRest(const DriveMap& drives, std::string_view dataDrive,
                                                     std::string_view billingCodeName);

// A StoredNameTest of a set of names that keeps every answer it gave.
class RecordedNameTest {
 public:
  explicit RecordedNameTest(std::set<std::string, std::less<>> names) : names_(std::move(names)) {}
  StoredNameTest Test();
  // Whether `test` gives every answer this one gave.
  bool SameAnswers(const StoredNameTest& test) const;

 private:
  std::set<std::string, std::less<>> names_;
  // Each answer as it was given; a name asked again is in it again.
  std::vector<std::pair<std::string, bool>> answers_;
};

// What adding the clients did.
struct ImportOutcome {
  int imported = 0;
  int notImported = 0;  // left out where a file had no room
  // Why the adding stopped before the last client, at the first client left
  // out: the key file has 999 names, or the address file no record left.
  std::optional<ImportReport> stop;
  // Clients refused here: one sharing an address that is damaged.
  std::vector<ImportReport> refusals;
  // What else the adding tells: a client sharing a stored address whose own
  // lines are left out.
  std::vector<ImportReport> reports;
  // The key header that counts the imported clients was written: they are
  // stored, though a failed flush after it may not have made them last.
  bool counted = false;
};

// Adds the clients in their order, each as the adding dialogue commits a new
// client: its address record (a removed one reused, a new one appended, or
// the record of the client whose address it shares), its ageing record with
// the opening figures of the current period (the start balance rounded to
// cents, the credits held negative), its key record after the last. The
// flushes are grouped: every hand-out of the ageing file lasts before any
// client's figures are written, every record lasts before the one key header
// write that counts all the clients, and that write lasts before this
// returns; until it lasts no stored client leads to anything written here,
// so a cut anywhere leaves every client stored before as it was and the
// imported ones all there or all absent. The key file is left marked
// unsorted: the module's next exit writes it in name order. A disk error is
// thrown, with `outcome` telling what was done by then.
void AddImportedClients(ClientFiles& clientFiles, const std::vector<ImportedClient>& clients,
                        ImportOutcome& outcome);

}  // namespace custaddr
