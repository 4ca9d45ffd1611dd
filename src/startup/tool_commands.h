#pragma once

#include <ostream>
#include <string_view>

#include "files/drive_map.h"

namespace custaddr {

// Exit statuses of the check and the export.
namespace tool_status {
inline constexpr int kDone = 0;          // consistent, or exported
inline constexpr int kInconsistent = 1;  // the check found something wrong
inline constexpr int kNotReadable = 2;   // the files (or DISKDRVE) cannot be read, or the output not written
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

}  // namespace custaddr
