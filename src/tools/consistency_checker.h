#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/drive_map.h"
#include "tools/billing_code_view.h"

namespace custaddr {

// One inconsistency: the file (its DOS name), the record number (0 for the
// file as a whole, 1 for its header) and what is wrong, in words.
struct Finding {
  std::string file;
  long recordNo = 0;
  std::string problem;
  bool operator==(const Finding&) const = default;
};

struct CheckReport {
  std::vector<Finding> findings;
  // Why the files could not be checked at all (a missing key file, a folder
  // that cannot be read); the findings then hold only what could be seen.
  std::optional<std::string> unreadable;
  // The billing code is open in a module, and what it has in hand there:
  // a work file or a mark that would be a finding at rest, not counted.
  bool openInModule = false;
  std::vector<Finding> inProgress;
  // What a write cut off left that does no harm and that the next opening
  // finishes or reclaims (records counted that no billing name uses), and a
  // file ending inside a record beyond every count, which the next hand-out
  // writes whole: told, not counted as inconsistencies.
  std::vector<Finding> harmless;
  // The files kept changing while they were read, so they were not checked
  // (`unreadable` says so too).
  bool keptChanging = false;
  // Sizes seen, for the summary line.
  int billingNames = 0;
  int addresses = 0;
  int ageingRecords = 0;

  bool Clean() const { return !unreadable && findings.empty(); }
};

// "B:ACME.KEY record 5: address record number 0 is outside 2..10000".
std::string FormatFinding(const Finding& finding);

// The lines of findings with those of one kind (one file, one problem) on
// one line, with their count and first record numbers, in the order their
// first ones come: "B:ACME.ADD 190 records (5, 6, 7, 8, 9, ...): counted
// in use, ...". Meant for what a cut write left, which can run to hundreds
// of records alike.
std::vector<std::string> FormatGroupedFindings(const std::vector<Finding>& findings);

// Checks what the record layers rely on across the four files. Never throws
// for what the bytes hold.
CheckReport CheckClientFiles(const ClientFileBytes& files);

// Reads the billing code's four files read-only, as they stood at one
// moment, and checks them; a file that cannot be read, or files that keep
// changing, are reported in `unreadable`, never thrown.
CheckReport CheckBillingCode(const DriveMap& drives, std::string_view dataDrive,
                             std::string_view billingCodeName);
// The same, each reading taken through `read`.
CheckReport CheckBillingCode(const std::function<BillingCodeView()>& read);

}  // namespace custaddr
