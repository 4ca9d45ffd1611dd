#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "files/disk.h"
#include "files/drive_map.h"

namespace custaddr {

// Exit statuses of the check, the export and the import.
namespace tool_status {
inline constexpr int kDone = 0;          // consistent, exported, or every client imported
inline constexpr int kInconsistent = 1;  // the check found something wrong
inline constexpr int kSomeLeftOut = 1;   // the import refused some clients, or had no room for them
inline constexpr int kNotReadable = 2;   // the files (or DISKDRVE) cannot be read, or the output not written
inline constexpr int kNothingDone = 2;   // the import could add no client at all
}  // namespace tool_status

// --check NAME: the findings one per line on `out`, then a summary line; the
// reason on `err` when the files cannot be read.
int RunCheck(const DriveMap& drives, std::string_view billingCodeName, std::ostream& out, std::ostream& err);

// Flushes `out`; when what was written to it did not all arrive, says so on
// `err` and gives kNotReadable, else kDone.
int DeliverOutput(std::ostream& out, std::ostream& err);

enum class ExportFormat { kCsv, kVcard };
// --export=csv / --export=vcard NAME: the clients on `out`; once they are all
// delivered, the counts of what was left out on `err`.
int RunExport(const DriveMap& drives, std::string_view billingCodeName, ExportFormat format,
              std::ostream& out, std::ostream& err);

enum class ImportFormat { kCsv, kVcard };
struct ImportRequest {
  ImportFormat format = ImportFormat::kCsv;
  std::string billingCodeName;
  std::string file;  // a file name, or "-" for `standardInput`
  bool dryRun = false;
  std::optional<std::string> encoding = std::nullopt;  // an iconv name; none: found from the bytes
};
// --import=csv / --import=vcard [--dry-run] NAME FILE: adds the clients of
// FILE to the billing code under its lock, making its client files when it
// has none; every refusal, stand-in and cut, then a summary line, on `err`.
// A dry run does the same on a copy of the files in a folder of its own and
// writes nothing on the data drive.
int RunImport(const DriveMap& drives, const ImportRequest& request, std::istream& standardInput,
              std::ostream& err, Disk& disk = TheSystemDisk());

}  // namespace custaddr
