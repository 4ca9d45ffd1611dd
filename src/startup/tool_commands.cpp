#include "startup/tool_commands.h"

#include <optional>
#include <string>

#include "console/dos_error.h"
#include "tools/client_export.h"
#include "tools/consistency_checker.h"

namespace custaddr {

namespace {

std::string Reason(const DosError& error) {
  return std::string(error.what()) + " (" + DosErrorReason(error.Number()) + ")";
}

// The data drive as the module reads it from DISKDRVE, or nothing after
// telling why on `err`.
std::optional<std::string> DataDrive(const DriveMap& drives, std::ostream& err) {
  try {
    return ReadDataDrive(drives);
  } catch (const DosError& error) {
    err << "custaddr: cannot read the data drive from DISKDRVE in the current folder: " << Reason(error)
        << "\n";
    return std::nullopt;
  }
}

std::string Sizes(const CheckReport& report) {
  return std::to_string(report.billingNames) + " billing names, " + std::to_string(report.addresses) +
         " addresses, " + std::to_string(report.ageingRecords) + " ageing records";
}

}  // namespace

int DeliverOutput(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return tool_status::kDone;
  err << "custaddr: cannot write to standard output\n";
  return tool_status::kNotReadable;
}

int RunCheck(const DriveMap& drives, std::string_view billingCodeName, std::ostream& out, std::ostream& err) {
  const std::optional<std::string> dataDrive = DataDrive(drives, err);
  if (!dataDrive) return tool_status::kNotReadable;
  const CheckReport report = CheckBillingCode(drives, *dataDrive, billingCodeName);
  for (const Finding& finding : report.findings) out << FormatFinding(finding) << "\n";
  if (report.unreadable) {
    out << billingCodeName << ": not checked: "
        << (report.keptChanging ? "the files kept changing while they were read" : "the files cannot be read")
        << "\n";
    err << "custaddr: cannot read the files of " << billingCodeName << ": " << *report.unreadable << "\n";
    DeliverOutput(out, err);
    return tool_status::kNotReadable;
  }
  if (report.openInModule) {
    out << billingCodeName << ": open in the module; what it has in hand is not counted\n";
    for (const Finding& finding : report.inProgress) out << FormatFinding(finding) << "\n";
  }
  const std::size_t count = report.findings.size();
  if (count == 0) {
    out << billingCodeName << ": consistent (" << Sizes(report) << ")\n";
  } else {
    out << billingCodeName << ": " << count << (count == 1 ? " inconsistency" : " inconsistencies")
        << " found (" << Sizes(report) << ")\n";
  }
  if (DeliverOutput(out, err) != tool_status::kDone) return tool_status::kNotReadable;
  return count == 0 ? tool_status::kDone : tool_status::kInconsistent;
}

int RunExport(const DriveMap& drives, std::string_view billingCodeName, ExportFormat format,
              std::ostream& out, std::ostream& err) {
  const std::optional<std::string> dataDrive = DataDrive(drives, err);
  if (!dataDrive) return tool_status::kNotReadable;
  std::optional<BillingCodeView> view;
  try {
    view = ReadSteadyView([&] { return ReadBillingCodeView(drives, *dataDrive, billingCodeName); });
  } catch (const DosError& error) {
    err << "custaddr: cannot read the files of " << billingCodeName << ": " << Reason(error) << "\n";
    return tool_status::kNotReadable;
  }
  if (!view) {
    err << "custaddr: cannot read the files of " << billingCodeName
        << ": they kept changing while they were read (" << kViewReadings
        << " readings, no two in a row alike); try again\n";
    return tool_status::kNotReadable;
  }
  const ClientList list = CollectClients(view->files);
  if (format == ExportFormat::kCsv) {
    WriteCsv(list, out);
  } else {
    WriteVcards(list, billingCodeName, out);
  }
  if (DeliverOutput(out, err) != tool_status::kDone) return tool_status::kNotReadable;
  err << "custaddr: " << list.clients.size() << " clients of " << billingCodeName
      << " exported; left out: " << list.removed << " removed, " << list.damaged
      << " damaged billing names\n";
  return tool_status::kDone;
}

}  // namespace custaddr
