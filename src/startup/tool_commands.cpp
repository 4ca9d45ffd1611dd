#include "startup/tool_commands.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "ageing/new_client_files.h"
#include "files/file_table.h"
#include "records/billing_code_name.h"
#include "startup/start_up.h"
#include "text/cp437.h"
#include "text/dos_error.h"
#include "text/text.h"
#include "tools/client_export.h"
#include "tools/client_import.h"
#include "tools/consistency_checker.h"
#include "tools/csv_reader.h"
#include "tools/import_encoding.h"
#include "tools/vcard_reader.h"

namespace custaddr {

namespace {

// The data drive as the module reads it from DISKDRVE, or nothing after
// telling why on `err`.
std::optional<std::string> DataDrive(const DriveMap& drives, std::ostream& err) {
  try {
    return ReadDataDrive(drives);
  } catch (const DosError& error) {
    err << "custaddr: cannot read the data drive from DISKDRVE in the current folder: "
        << FailureReason(error) << "\n";
    return std::nullopt;
  }
}

std::string Sizes(const CheckReport& report) {
  return std::to_string(report.billingNames) + " billing names, " + std::to_string(report.addresses) +
         " addresses, " + std::to_string(report.ageingRecords) + " ageing records";
}

// What the billing code prompt says of a name it refuses, in words; none
// when it passes.
std::optional<std::string> BillingCodeNameFault(std::string_view name) {
  const std::optional<CodeNameFault> fault = CheckBillingCodeName(name);
  if (!fault) return std::nullopt;
  switch (*fault) {
    case CodeNameFault::kEmpty:
      return "the billing code name is empty";
    case CodeNameFault::kTooLong:
      return "the billing code name is longer than " + std::to_string(kBillingCodeNameLength) + " characters";
    case CodeNameFault::kBlank:
      return "the billing code name holds a blank";
    case CodeNameFault::kBackslash:
      return "the billing code name holds a backslash";
    case CodeNameFault::kPeriod:
      return "the billing code name holds a period";
    case CodeNameFault::kComma:
      return "the billing code name holds a comma";
    case CodeNameFault::kSlash:
      return "the billing code name holds a slash";
    case CodeNameFault::kColon:
      return "the billing code name holds a colon";
  }
  return std::nullopt;
}

// A billing code name of the command line (in the terminal's encoding) taken
// as the billing code prompt takes a typed one: in CP437, as the module
// reads its command line, refused for what the prompt refuses, then
// normalised; nothing after telling why on `err`, with what could not be
// done (`cannot` is "check", "export" or "import").
std::optional<std::string> ToolBillingCode(std::string_view typed, std::string_view cannot,
                                           std::ostream& err) {
  const std::string code = TerminalTextToCp437(typed);
  if (const auto fault = BillingCodeNameFault(code)) {
    err << "custaddr: cannot " << cannot << ": " << *fault << "\n";
    return std::nullopt;
  }
  return NormaliseInput(code);
}

std::string ShownFile(const std::string& file) { return file == "-" ? "(standard input)" : file; }

// The most of a file an import reads: far more than 999 clients take in any
// layout (a vCard with a photograph in every card included), and little
// enough for the reading to stay well within memory whatever the input (a
// device that never ends, a file of gigabytes).
constexpr std::size_t kMostImportBytes = std::size_t{16} << 20;

struct ImportFile {
  std::string bytes;
  bool cut = false;  // longer than kMostImportBytes: read up to the last line end before
};

std::optional<ImportFile> ReadImportFile(const std::string& file, std::istream& standardInput,
                                         std::ostream& err) {
  const auto cannotRead = [&](int errnoValue) {
    err << "custaddr: cannot read " << ShownFile(file) << ": " << std::strerror(errnoValue) << "\n";
    return std::nullopt;
  };
  std::ifstream named;
  if (file != "-") {
    // A folder opens as a stream that reads nothing, which would pass for an empty file.
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored)) return cannotRead(EISDIR);
    errno = 0;
    named.open(file, std::ios::binary);
    if (!named.is_open()) return cannotRead(errno != 0 ? errno : EIO);
  }
  std::istream& in = file == "-" ? standardInput : named;
  // Read straight into the bytes: a file of known size in one read (and a
  // byte more, to meet its end), then a part at a time while there is more
  // (a file that grows meanwhile, a pipe).
  constexpr std::size_t kPart = std::size_t{1} << 16;
  std::size_t room = kPart;
  if (file != "-") {
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(file, unknown);
    if (!unknown) room = static_cast<std::size_t>(std::min<std::uintmax_t>(size, kMostImportBytes)) + 1;
  }
  ImportFile read;
  errno = 0;
  while (in && read.bytes.size() <= kMostImportBytes) {
    const std::size_t before = read.bytes.size();
    read.bytes.resize(before + room);
    in.read(read.bytes.data() + before, static_cast<std::streamsize>(room));
    read.bytes.resize(before + static_cast<std::size_t>(in.gcount()));
    room = kPart;
  }
  if (in.bad()) return cannotRead(errno != 0 ? errno : EIO);
  if (read.bytes.size() <= kMostImportBytes) return read;
  read.cut = true;
  const std::size_t lineEnd = read.bytes.rfind('\n', kMostImportBytes - 1);
  read.bytes.resize(lineEnd == std::string::npos ? 0 : lineEnd + 1);
  read.bytes.shrink_to_fit();
  return read;
}

ImportReading ReadClients(const ImportRequest& request, std::string_view bytes,
                          const StoredNameTest& isStored) {
  const ImportOptions options{request.encoding};
  return request.format == ImportFormat::kCsv ? ReadCsvClients(bytes, isStored, options)
                                              : ReadVcardClients(bytes, isStored, options);
}

// What an import did, or would do.
struct ImportRun {
  bool newFiles = false;
  ImportReading reading;
  ImportOutcome outcome;
};

// The import on the billing code's files on `drives`; a disk error is
// thrown, with what was done by then in `run`.
void Import(const DriveMap& drives, Disk& disk, const std::string& dataDrive, const std::string& code,
            const ImportRequest& request, std::string_view bytes, const RecordedNameTest& early,
            ImportRun& run) {
  FileTable table(drives, disk);
  ClientFiles clientFiles(table);
  clientFiles.dataDrive = dataDrive;
  clientFiles.billingCodeName = code;
  SilentNotices notices;
  try {
    run.newFiles = OpenClientFilesForAdding(clientFiles, notices);
    // The file was read before the lock; again only when a name it asked
    // about was stored or removed since.
    const StoredNameTest stored = StoredNames(clientFiles);
    if (!early.SameAnswers(stored)) run.reading = ReadClients(request, bytes, stored);
    AddImportedClients(clientFiles, run.reading.clients, run.outcome);
    table.CloseAll();
  } catch (const DosError&) {
    // The files are closed all the same; the first error is the one told.
    try {
      table.CloseAll();
    } catch (const DosError&) {
    }
    throw;
  }
}

void WriteCopy(const std::filesystem::path& path, std::string_view bytes) {
  errno = 0;
  std::ofstream copy(path, std::ios::binary);
  copy.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  copy.close();
  if (!copy) {
    throw DosError(dos_error::kDiskFull, "cannot copy to " + path.string() + " for the dry run",
                   errno != 0 ? errno : ENOSPC);
  }
}

// A folder of its own for a dry run, removed with what it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
      throw DosError(dos_error::kDiskNotReady, "cannot make a folder for the dry run: " + error.message());
    std::string pattern = (temporary / "custaddr-dry-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw DosError(dos_error::kDiskNotReady,
                     "cannot make a folder for the dry run in " + temporary.string(), errno);
    path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// What the import reads of the client files there are, copied into the
// scratch folder under the same names, without a lock and without changing
// anything; 70 when a module holds the key file's lock, as the import would
// meet it. The summary file is only written by an import (a released
// record), never read: an empty one stands in for it. Work files of new
// files a run left are copied as well, for the opening to finish.
void CopyClientFiles(ClientFiles& real, const DriveMap& scratch) {
  const DriveMap& drives = real.files.drives();
  for (const std::string_view extension : {".ADD", ".KEY", ".AGE", ".SUM"}) {
    const std::string name = real.ClientFile(extension);
    if (!IsExistingFile(drives.Resolve(name))) continue;
    std::string bytes;
    if (extension != ".SUM") {
      const ClientFileReading reading =
          ReadClientFile(drives, real.dataDrive, real.billingCodeName, extension, real.files.disk());
      if (extension == ".KEY" && reading.lockedElsewhere)
        throw DosError(dos_error::kPermissionDenied,
                       drives.Resolve(name).string() + " is locked: another run holds the billing code");
      bytes = reading.bytes;
    }
    WriteCopy(scratch.Resolve(name), bytes);
  }
  for (const std::string_view extension : {".ADD", ".KEY", ".AGE", ".SUM"}) {
    const std::string work = NewFileWorkName(real, extension);
    if (!IsExistingFile(drives.Resolve(work))) continue;
    // Made with headers alone: a little is all there is to copy.
    constexpr std::size_t kWorkFileBytes = 1 << 16;
    std::ifstream in(drives.Resolve(work), std::ios::binary);
    std::string bytes(kWorkFileBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    WriteCopy(scratch.Resolve(work), bytes);
  }
}

void RequireWritable(Disk& disk, const std::filesystem::path& path, int flags) {
  const int fd = disk.Open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw DosError::FromErrno(errno, path.string());
  disk.Close(fd);
}

// That the import could write what it would write, with no byte of a client
// file written: each file there opened for writing and closed again; and
// where the import would make or rename files, a file made in the folder and
// removed. A read-only drive or a file that may not be written stops the dry
// run with the error it gives the import.
void RequireWritableFiles(ClientFiles& real, Disk& disk) {
  const DriveMap& drives = real.files.drives();
  bool makesNames = false;
  // The key file first, as the import opens it first to take its lock.
  for (const std::string_view extension : {".KEY", ".ADD", ".AGE", ".SUM"}) {
    const std::filesystem::path file = drives.Resolve(real.ClientFile(extension));
    const std::filesystem::path work = drives.Resolve(NewFileWorkName(real, extension));
    if (IsExistingFile(file)) {
      RequireWritable(disk, file, O_RDWR);
    } else {
      makesNames = true;
    }
    if (IsExistingFile(work)) {
      RequireWritable(disk, work, O_RDWR);
      makesNames = true;
    }
  }
  if (!makesNames) return;
  const std::filesystem::path probe = drives.Resolve(real.ClientFile(".KEY")).parent_path() /
                                      ("custaddr-dry-run-" + std::to_string(getpid()));
  const int fd = disk.Open(probe, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EEXIST) return;
    throw DosError::FromErrno(errno, probe.parent_path().string());
  }
  disk.Close(fd);
  disk.Delete(probe);
}

// The import on a copy of the files; what the import meets before it opens
// them (a folder or a pipe under a file's name, a module's lock, a drive or a
// file it may not write) it meets too.
void DryRun(const DriveMap& drives, Disk& disk, const std::string& dataDrive, const std::string& code,
            const ImportRequest& request, std::string_view bytes, const RecordedNameTest& early,
            ImportRun& run) {
  FileTable table(drives);
  ClientFiles real(table);
  real.dataDrive = dataDrive;
  real.billingCodeName = code;
  RequireClientFileKinds(real);
  RequireWritableFiles(real, disk);
  const ScratchFolder folder;
  DriveMap scratch;
  if (dataDrive.size() == 1) scratch.SetFolder(dataDrive[0], folder.path());
  CopyClientFiles(real, scratch);
  Import(scratch, TheSystemDisk(), dataDrive, code, request, bytes, early, run);
}

std::string Clients(int count) { return std::to_string(count) + (count == 1 ? " client" : " clients"); }

// A report on one line of its own: a line break in a value it quotes is
// shown as \n.
std::string OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\r' && text[at] != '\n') {
      line += text[at];
      continue;
    }
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    line += "\\n";
  }
  return line;
}

void ReportImport(const ImportRequest& request, const std::string& code, const ImportRun& run,
                  std::ostream& err) {
  const std::string file = ShownFile(request.file);
  if (run.newFiles) {
    err << "custaddr: " << code
        << " has no client files: " << (request.dryRun ? "they would be made" : "made them") << "\n";
  }
  for (const std::string& note : run.reading.notes) err << file << ": " << OneLine(note) << "\n";
  // The reader's reports and the writer's refusals in the file's order.
  std::vector<ImportReport> reports = run.reading.reports;
  reports.insert(reports.end(), run.outcome.refusals.begin(), run.outcome.refusals.end());
  reports.insert(reports.end(), run.outcome.reports.begin(), run.outcome.reports.end());
  std::stable_sort(reports.begin(), reports.end(),
                   [](const ImportReport& a, const ImportReport& b) { return a.at.number < b.at.number; });
  for (const ImportReport& report : reports) err << file << ": " << OneLine(report.Line()) << "\n";
  if (run.outcome.stop) {
    err << file << ": " << run.outcome.stop->at.Text() << ": stopped: " << run.outcome.stop->message << ": "
        << Clients(run.outcome.notImported) << " from here on not imported\n";
  }
  const int refused = run.reading.refused + static_cast<int>(run.outcome.refusals.size());
  err << "custaddr: " << (request.dryRun ? "dry run: " : "") << Clients(run.outcome.imported)
      << (request.dryRun ? " would be" : "") << " imported into " << code << ", " << refused << " refused";
  if (run.outcome.notImported > 0) err << ", " << run.outcome.notImported << " not imported";
  if (run.reading.notRead > 0) err << ", " << run.reading.notRead << " not read";
  if (request.dryRun) err << "; nothing written";
  err << "\n";
}

int ImportStatus(const ImportRun& run) {
  const bool leftOut = run.reading.refused > 0 || run.reading.notRead > 0 || !run.outcome.refusals.empty() ||
                       run.outcome.notImported > 0;
  return leftOut ? tool_status::kSomeLeftOut : tool_status::kDone;
}

}  // namespace

int DeliverOutput(std::ostream& out, std::ostream& err) {
  // A stream keeps no reason; the system's is told when this flush is what failed.
  errno = 0;
  out.flush();
  if (out) return tool_status::kDone;
  const int reason = errno;
  err << "custaddr: cannot write to standard output"
      << (reason != 0 ? ": " + std::string(std::strerror(reason)) : "") << "\n";
  return tool_status::kNotReadable;
}

int RunCheck(const DriveMap& drives, std::string_view typedCode, std::ostream& out, std::ostream& err) {
  const std::optional<std::string> code = ToolBillingCode(typedCode, "check", err);
  if (!code) return tool_status::kNotReadable;
  const std::string billingCodeName = Cp437ToUtf8(*code);
  const std::optional<std::string> dataDrive = DataDrive(drives, err);
  if (!dataDrive) return tool_status::kNotReadable;
  const CheckReport report = CheckBillingCode(drives, *dataDrive, *code);
  for (const Finding& finding : report.findings) out << FormatFinding(finding) << "\n";
  if (report.unreadable) {
    out << billingCodeName << ": not checked: "
        << (report.keptChanging ? "the files kept changing while they were read" : "the files cannot be read")
        << "\n";
    err << "custaddr: cannot read the files of " << billingCodeName << ": " << *report.unreadable << "\n";
    DeliverOutput(out, err);
    return tool_status::kNotReadable;
  }
  for (const std::string& note : FormatGroupedFindings(report.harmless)) out << note << ": harmless\n";
  if (report.openInModule) {
    // The lock says that another run holds the billing code, not which: a
    // module, or an import while it writes.
    out << billingCodeName
        << ": in use by another run (a module or an import); what it has in hand is not counted\n";
    for (const std::string& line : FormatGroupedFindings(report.inProgress)) out << line << "\n";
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

int RunExport(const DriveMap& drives, std::string_view typedCode, ExportFormat format, std::ostream& out,
              std::ostream& err) {
  const std::optional<std::string> normalised = ToolBillingCode(typedCode, "export", err);
  if (!normalised) return tool_status::kNotReadable;
  const std::string& code = *normalised;
  const std::string billingCodeName = Cp437ToUtf8(code);
  const std::optional<std::string> dataDrive = DataDrive(drives, err);
  if (!dataDrive) return tool_status::kNotReadable;
  std::optional<BillingCodeView> view;
  try {
    view = ReadSteadyView([&] { return ReadBillingCodeView(drives, *dataDrive, code); });
  } catch (const DosError& error) {
    err << "custaddr: cannot read the files of " << billingCodeName << ": " << FailureReason(error) << "\n";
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
    WriteVcards(list, code, out);
  }
  if (DeliverOutput(out, err) != tool_status::kDone) return tool_status::kNotReadable;
  err << "custaddr: " << list.clients.size() << " clients of " << billingCodeName
      << " exported; left out: " << list.removed << " removed, " << list.damaged
      << " damaged billing names\n";
  return tool_status::kDone;
}

int RunImport(const DriveMap& drives, const ImportRequest& request, std::istream& standardInput,
              std::ostream& err, Disk& disk) {
  const std::optional<std::string> normalised = ToolBillingCode(request.billingCodeName, "import", err);
  if (!normalised) return tool_status::kNothingDone;
  const std::string& code = *normalised;
  const std::string shownCode = Cp437ToUtf8(code);
  const std::optional<ImportFile> file = ReadImportFile(request.file, standardInput, err);
  if (!file) return tool_status::kNothingDone;
  const std::string* const bytes = &file->bytes;
  if (file->cut) {
    err << ShownFile(request.file) << ": the file is longer than " << (kMostImportBytes >> 20)
        << " MiB: what follows the last line end before is not read\n";
  }
  if (request.encoding && !IsKnownCharset(*request.encoding)) {
    err << "custaddr: cannot import " << ShownFile(request.file) << ": the character set \""
        << *request.encoding << "\" is not known (iconv -l lists the names)\n";
    return tool_status::kNothingDone;
  }
  // The file is read once, in full, before anything is opened or locked,
  // with the names stored as the key file lies; a file that holds no client
  // at all stops the import here.
  std::ostringstream untold;
  std::optional<std::string> dataDrive = DataDrive(drives, untold);
  RecordedNameTest early(dataDrive ? StoredNamesAtRest(drives, *dataDrive, code)
                                   : std::set<std::string, std::less<>>{});
  ImportRun run;
  run.reading = ReadClients(request, *bytes, early.Test());
  if (run.reading.failure) {
    err << "custaddr: cannot import " << ShownFile(request.file) << ": " << *run.reading.failure << "\n";
    return tool_status::kNothingDone;
  }
  if (!dataDrive) dataDrive = DataDrive(drives, err);
  if (!dataDrive) return tool_status::kNothingDone;

  try {
    FileTable table(drives, disk);
    ClientFiles clientFiles(table);
    clientFiles.dataDrive = *dataDrive;
    clientFiles.billingCodeName = code;
    if (const auto missing = MissingPrerequisite(clientFiles)) {
      err << "custaddr: cannot import into " << shownCode << ": " << *missing
          << " is missing: set up the billing code's subtotals and its billing codes and rates first\n";
      return tool_status::kNothingDone;
    }
    table.CloseAll();
    if (request.dryRun) {
      DryRun(drives, disk, *dataDrive, code, request, *bytes, early, run);
    } else {
      Import(drives, disk, *dataDrive, code, request, *bytes, early, run);
    }
  } catch (const DosError& error) {
    err << "custaddr: cannot import into " << shownCode << ": " << FailureReason(error) << "\n";
    if (run.outcome.counted) {
      err << "custaddr: the " << Clients(run.outcome.imported)
          << " written may not last: look them up, or run --check " << shownCode
          << ", before importing again\n";
    } else {
      err << "custaddr: nothing imported\n";
    }
    return tool_status::kNothingDone;
  }
  ReportImport(request, shownCode, run, err);
  // What was not read of a file cut at its end is left out too.
  return file->cut ? tool_status::kSomeLeftOut : ImportStatus(run);
}

}  // namespace custaddr
