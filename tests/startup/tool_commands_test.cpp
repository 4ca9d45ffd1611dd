#include "startup/tool_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "records/key_file.h"
#include "support/client_fixture.h"
#include "support/faulty_disk.h"
#include "support/harness.h"
#include "support/limits_fixture.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

Ran Check(const Harness& harness, std::string_view name = "ACME") {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCheck(harness.drives, name, out, err);
  return {status, out.str(), err.str()};
}

Ran Export(const Harness& harness, ExportFormat format, std::string_view name = "ACME") {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunExport(harness.drives, name, format, out, err);
  return {status, out.str(), err.str()};
}

Ran Import(Harness& harness, ImportFormat format, std::string_view name, const std::string& input,
           bool dryRun = false, std::optional<std::string> encoding = std::nullopt) {
  std::istringstream in(input);
  std::ostringstream err;
  const int status = RunImport(harness.drives, {format, std::string(name), "-", dryRun, std::move(encoding)},
                               in, err, harness.disk);
  return {status, {}, err.str()};
}

// The set-up files of a billing code without client files.
void WriteSetUpFiles(Harness& harness, std::string_view code) {
  harness.folder.Write(std::string(code) + ".TOT", "");
  harness.folder.Write(std::string(code) + "0.CDE", "");
}

// The files of the folder by name, with their bytes.
std::map<std::string, std::string> FolderBytes(const Harness& harness) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(harness.folder.path())) {
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = harness.folder.Read(entry.path().filename().string());
  }
  return files;
}

TEST(ToolCommandsTest, CheckEndsWithASummaryAndItsStatus) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO"});
  const Ran clean = Check(harness);
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "ACME: consistent (2 billing names, 2 addresses, 2 ageing records)\n");
  EXPECT_EQ(clean.err, "");

  harness.folder.Write("NEWAGEXX.AGE", "");
  std::string key = harness.folder.Read("ACME.KEY");
  key.replace(0, 12, Padded(" 7", 12));
  harness.folder.Write("ACME.KEY", key);
  const Ran damaged = Check(harness);
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.out,
            "B:NEWAGEXX.AGE: the ageing file compaction was left unfinished: its new file is still there\n"
            "B:ACME.KEY record 1: header recordsInUse 7, but 2 billing names are in use (3 expected)\n"
            "ACME: 2 inconsistencies found (2 billing names, 2 addresses, 2 ageing records)\n");
}

// What a full disk leaves, read back: the key-file rewrite's temporary file
// beside a whole key file, and address records handed out to clients never
// counted, one line for them all: status 0.
TEST(ToolCommandsTest, CheckTellsWhatAFullDiskLeftInAFewHarmlessLines) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO"});
  std::string address = AddressHeaderBytes(" 10", " 9") + harness.folder.Read("ACME.ADD").substr(128);
  for (int i = 0; i < 7; ++i) address += AddressRecordBytes("NEW CLIENT");
  harness.folder.Write("ACME.ADD", address);
  harness.folder.Write("TMPFLE", "");
  const Ran check = Check(harness);
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out,
            "B:TMPFLE: a key-file rewrite was cut off before its new file took the key file's place: the key "
            "file is whole, and the next rewrite makes this file anew: harmless\n"
            "B:ACME.ADD 7 records (4, 5, 6, 7, 8, ...): counted in use, but no billing name leads to it (a "
            "write cut off, or the deletion of its last billing name, left it): the next opening releases "
            "it: harmless\n"
            "ACME: consistent (2 billing names, 9 addresses, 2 ageing records)\n");
}

// A run holding the billing code's lock has its work files in hand: the
// check says so, without naming a module it cannot tell from an import, and
// counts them as no inconsistency.
TEST(ToolCommandsTest, CheckOfABillingCodeOpenInTheModule) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO"});
  harness.folder.Write("TMPFLE", "");
  harness.module.clientFiles.dataDrive = "B";
  harness.module.clientFiles.billingCodeName = "ACME";
  OpenKeyFile(harness.module.clientFiles);
  harness.module.clientFiles.files.Lock(handle::kKey);
  const Ran check = Check(harness);
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(
      check.out,
      "ACME: in use by another run (a module or an import); what it has in hand is not counted\n"
      "B:TMPFLE: the key-file rewrite is in progress in the other run: its temporary file is being written\n"
      "ACME: consistent (2 billing names, 2 addresses, 2 ageing records)\n");
  EXPECT_EQ(check.err, "");
}

TEST(ToolCommandsTest, ExportWritesTheClientsAndCountsWhatItLeftOut) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"BRAVO", "ALPHA"}, "U ");
  const Ran csv = Export(harness, ExportFormat::kCsv);
  EXPECT_EQ(csv.status, 0);
  EXPECT_NE(csv.out.find(
                "\r\nALPHA,ALPHA LTD,1 MAIN STREET,SPRINGFIELD,,,RE LINE,1,0.00,0.00,0.00,0.00,\r\nBRAVO,"),
            std::string::npos)
      << csv.out;
  EXPECT_EQ(csv.err, "custaddr: 2 clients of ACME exported; left out: 0 removed, 0 damaged billing names\n");
  const Ran vcard = Export(harness, ExportFormat::kVcard);
  EXPECT_EQ(vcard.status, 0);
  EXPECT_TRUE(vcard.out.starts_with("BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/ALPHA\r\n"))
      << vcard.out;
}

// Standard output on a full disk, as stdio meets it: the bytes go into the
// buffer, and only the flush fails.
class FullDisk : public std::streambuf {
 public:
  FullDisk() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  int sync() override { return -1; }

 private:
  std::array<char, 65536> buffer_{};
};

TEST(ToolCommandsTest, OutputThatCannotBeWrittenIsOneMessageAndStatus2) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"BRAVO", "ALPHA"});
  const struct {
    const char* what;
    std::function<int(std::ostream&, std::ostream&)> run;
  } kCases[] = {
      {"check",
       [&](std::ostream& out, std::ostream& err) { return RunCheck(harness.drives, "ACME", out, err); }},
      {"csv",
       [&](std::ostream& out, std::ostream& err) {
         return RunExport(harness.drives, "ACME", ExportFormat::kCsv, out, err);
       }},
      {"vcard",
       [&](std::ostream& out, std::ostream& err) {
         return RunExport(harness.drives, "ACME", ExportFormat::kVcard, out, err);
       }},
  };
  for (const auto& c : kCases) {
    FullDisk full;
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(c.run(out, err), 2) << c.what;
    // Nothing may claim the clients exported.
    EXPECT_EQ(err.str(), "custaddr: cannot write to standard output\n") << c.what;
  }
}

// Each way the files cannot be read ends with status 2, the reason on
// standard error and nothing written as a result.
TEST(ToolCommandsTest, UnreadableFilesEndWithStatus2AndTheReason) {
  struct Case {
    const char* what;
    std::function<void(Harness&)> prepare;
    const char* message;
    const char* reason;
    const char* name = "ACME";
  };
  std::vector<Case> cases = {
      {"a missing billing code", [](Harness& h) { h.folder.Remove("ACME.ADD"); },
       "cannot read the files of ACME: ", "ACME.ADD): No such file or directory (DOS error 53)"},
      {"no DISKDRVE", [](Harness& h) { h.folder.Remove("DISKDRVE"); },
       "cannot read the data drive from DISKDRVE in the current folder: ",
       "DISKDRVE): No such file or directory (DOS error 53)"},
      {"an empty DISKDRVE", [](Harness& h) { h.folder.Write("DISKDRVE", ""); },
       "cannot read the data drive from DISKDRVE in the current folder: ",
       "DISKDRVE is empty (DOS error 62)"},
      {"a drive whose folder cannot be read",
       [](Harness& h) { h.drives.SetFolder('B', h.folder.path() / "DISKDRVE"); },
       "cannot read the files of ACME: ", "DISKDRVE: Not a directory (DOS error 71)"},
      {"a name DOS refuses", [](Harness&) {},
       "cannot read the files of A*C: ", "B:A*C.ADD: not a name DOS takes (DOS error 64)", "A*C"},
      {"a pipe under the summary file's name",
       [](Harness& h) {
         h.folder.Remove("ACME.SUM");
         ASSERT_EQ(::mkfifo((h.folder.path() / "ACME.SUM").c_str(), 0600), 0);
       },
       "cannot read the files of ACME: ", "ACME.SUM: not a regular file (DOS error 75)"},
      {"a pipe under the ageing file's name",
       [](Harness& h) {
         h.folder.Remove("ACME.AGE");
         ASSERT_EQ(::mkfifo((h.folder.path() / "ACME.AGE").c_str(), 0600), 0);
       },
       "cannot read the files of ACME: ", "ACME.AGE: not a regular file (DOS error 75)"},
      {"a folder under the summary file's name",
       [](Harness& h) {
         h.folder.Remove("ACME.SUM");
         std::filesystem::create_directory(h.folder.path() / "ACME.SUM");
       },
       "cannot read the files of ACME: ", "ACME.SUM): Is a directory (DOS error 53)"},
      {"a folder under the ageing file's name",
       [](Harness& h) {
         h.folder.Remove("ACME.AGE");
         std::filesystem::create_directory(h.folder.path() / "ACME.AGE");
       },
       "cannot read the files of ACME: ", "ACME.AGE): Is a directory (DOS error 53)"},
  };
  // Permissions do not stop the superuser.
  if (geteuid() != 0) {
    cases.push_back({"a folder without read permission",
                     [](Harness& h) {
                       const auto data = h.folder.path() / "data";
                       std::filesystem::create_directory(data);
                       std::filesystem::rename(h.folder.path() / "ACME.KEY", data / "ACME.KEY");
                       std::filesystem::permissions(data, std::filesystem::perms::none);
                       h.drives.SetFolder('B', data);
                     },
                     "cannot read the files of ACME: ", ": Permission denied (DOS error 70)"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA"});
    c.prepare(harness);
    const Ran check = Check(harness, c.name);
    EXPECT_EQ(check.status, 2);
    EXPECT_TRUE(check.err.starts_with(std::string("custaddr: ") + c.message)) << check.err;
    EXPECT_NE(check.err.find(c.reason), std::string::npos) << check.err;
    EXPECT_EQ(check.out.find("consistent"), std::string::npos) << check.out;
    for (const ExportFormat format : {ExportFormat::kCsv, ExportFormat::kVcard}) {
      const Ran exported = Export(harness, format, c.name);
      EXPECT_EQ(exported.status, 2);
      EXPECT_EQ(exported.out, "");
      EXPECT_TRUE(exported.err.starts_with(std::string("custaddr: ") + c.message)) << exported.err;
      EXPECT_NE(exported.err.find(c.reason), std::string::npos) << exported.err;
    }
    // The temporary folder can then be removed.
    std::error_code noDataFolder;
    std::filesystem::permissions(harness.folder.path() / "data", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, noDataFolder);
  }
}

TEST(ToolCommandsTest, CheckAndExportChangeNoFile) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO"}, "U ");
  std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>> before;
  for (const auto& entry : std::filesystem::directory_iterator(harness.folder.path())) {
    before.emplace_back(entry.path(), entry.last_write_time());
  }
  Check(harness);
  Export(harness, ExportFormat::kCsv);
  Export(harness, ExportFormat::kVcard);
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(harness.folder.path())) {
    ++count;
    const auto it =
        std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.first == entry.path(); });
    ASSERT_NE(it, before.end()) << "created: " << entry.path();
    EXPECT_EQ(it->second, entry.last_write_time()) << entry.path();
  }
  EXPECT_EQ(count, before.size());
}

}  // namespace
}  // namespace custaddr::test

namespace custaddr::test {
namespace {

// A spreadsheet's semicolon CSV with a byte-order mark and decimal commas,
// its columns in an order of its own: the clients of ACME for the round trips.
const std::string kSpreadsheet =
    "\xEF\xBB\xBFName;Billing Name;Address 1;Address 2;Address 4;Start Balance;Credits;Charges;"
    "Rate Version;RE Line;Shares Address Of\r\n"
    "J\xC3\xB6rg M\xC3\xBCller;mueller;12 Hauptstra\xC3\x9F"
    "e;@ 0113 496 0000;Berlin;100,505;20;5,25;3;Re: order;\r\n"
    "Brown & Co;BROWN;1 Main St;Springfield;;0;0;12,3;1;;\r\n"
    "Brown & Co;BROWN.2;1 Main St;Springfield;;;;;;;BROWN\r\n"
    ";NONAME;5 Side St;;;;;;;;\r\n";

// Export, import into a billing code without client files, export again:
// the same output. The CSV carries every field but the record numbers; the
// cards carry all but the amounts and the sharing, and a card's FN is the billing name
// where the name line is empty, so the NEWCO clients differ from ACME's
// there while their cards are the same.
TEST(ToolCommandsTest, ImportOfAnExportGivesTheSameExport) {
  for (const ExportFormat format : {ExportFormat::kCsv, ExportFormat::kVcard}) {
    SCOPED_TRACE(format == ExportFormat::kCsv ? "csv" : "vcard");
    Harness harness;
    harness.WriteDiskDrive();
    WriteSetUpFiles(harness, "ACME");
    WriteSetUpFiles(harness, "NEWCO");
    const Ran acme = Import(harness, ImportFormat::kCsv, "acme", kSpreadsheet);
    ASSERT_EQ(acme.status, 0) << acme.err;
    const Ran first = Export(harness, format, "ACME");
    const Ran imported =
        Import(harness, format == ExportFormat::kCsv ? ImportFormat::kCsv : ImportFormat::kVcard, "NEWCO",
               first.out);
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err,
              "custaddr: NEWCO has no client files: made them\n"
              "custaddr: 4 clients imported into NEWCO, 0 refused\n");
    std::string again = Export(harness, format, "NEWCO").out;
    for (std::size_t at = 0; (at = again.find("UID;VALUE=text:NEWCO/", at)) != std::string::npos;)
      again.replace(at + 15, 5, "ACME");
    EXPECT_EQ(again, first.out);
    EXPECT_TRUE(CheckBillingCode(harness.drives, "B", "NEWCO").Clean());
    // The cards carry the RE line and the rate version too.
    EXPECT_NE(Export(harness, ExportFormat::kCsv, "NEWCO").out.find(",Re: order,3,"), std::string::npos);
  }
  Harness harness;
  harness.WriteDiskDrive();
  WriteSetUpFiles(harness, "ACME");
  Import(harness, ImportFormat::kCsv, "ACME", kSpreadsheet);
  EXPECT_EQ(Export(harness, ExportFormat::kCsv).out,
            "Billing Name,Name,Address 1,Address 2,Address 3,Address 4,RE Line,Rate Version,"
            "Start Balance,Charges,Credits,Total Due,Shares Address Of\r\n"
            "BROWN,Brown & Co,1 Main St,Springfield,,,,1,0.00,12.30,0.00,12.30,\r\n"
            "BROWN.2,Brown & Co,1 Main St,Springfield,,,,0,0.00,0.00,0.00,0.00,BROWN\r\n"
            "MUELLER,J\xC3\xB6rg M\xC3\xBCller,12 Hauptstra\xC3\x9F"
            "e,@ 0113 496 0000,,Berlin,Re: order,3,"
            "100.50,5.25,-20.00,85.75,\r\n"
            "NONAME,,5 Side St,,,,,0,0.00,0.00,0.00,0.00,\r\n");
}

// The blank billing name, which a line of blanks at the adding prompt gives,
// survives the CSV round trip, with a client sharing its address: the export
// writes its 12 blanks, the import takes a cell of blanks as it. An empty
// cell is no billing name.
TEST(ToolCommandsTest, ABlankBillingNameSurvivesTheCsvRoundTrip) {
  Harness harness;
  harness.WriteDiskDrive();
  WriteSetUpFiles(harness, "ACME");
  WriteSetUpFiles(harness, "NEWCO");
  const Ran acme = Import(harness, ImportFormat::kCsv, "ACME",
                          "Billing Name,Name,Address 1,Shares Address Of\r\n"
                          "\"  \",Blank Ltd,1 Main St,\r\n"
                          "OTHER,Blank Ltd,1 Main St, \r\n");
  ASSERT_EQ(acme.status, 0) << acme.err;
  const std::string blank = "\"" + std::string(12, ' ') + "\"";
  const Ran first = Export(harness, ExportFormat::kCsv);
  EXPECT_EQ(first.out,
            "Billing Name,Name,Address 1,Address 2,Address 3,Address 4,RE Line,Rate Version,"
            "Start Balance,Charges,Credits,Total Due,Shares Address Of\r\n" +
                blank + ",Blank Ltd,1 Main St,,,,,0,0.00,0.00,0.00,0.00,\r\n" +
                "OTHER,Blank Ltd,1 Main St,,,,,0,0.00,0.00,0.00,0.00," + blank + "\r\n");
  const Ran imported = Import(harness, ImportFormat::kCsv, "NEWCO", first.out);
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(Export(harness, ExportFormat::kCsv, "NEWCO").out, first.out);
  EXPECT_TRUE(CheckBillingCode(harness.drives, "B", "NEWCO").Clean());

  const Ran again = Import(harness, ImportFormat::kCsv, "NEWCO", first.out);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err,
            "(standard input): row 2: refused: the blank billing name already exists\n"
            "(standard input): row 3: refused: billing name OTHER already exists\n"
            "custaddr: 0 clients imported into NEWCO, 2 refused\n");

  const Ran empty = Import(harness, ImportFormat::kCsv, "NEWCO", "Billing Name,Name\r\n,Nameless Ltd\r\n");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err,
            "(standard input): row 2: refused: no billing name\n"
            "custaddr: 0 clients imported into NEWCO, 1 refused\n");
}

// Each refusal and stop reaches standard error with its row, the summary
// counts it and the status says so; what was not refused is imported.
TEST(ToolCommandsTest, ImportReportsEveryRefusalAndItsStatus) {
  const std::string header = "Billing Name,Name\r\n";
  const struct {
    const char* what;
    std::string input;
    int status;
    std::vector<std::string> lines;
    ImportFormat format = ImportFormat::kCsv;
    std::optional<std::string> encoding = std::nullopt;
  } kCases[] = {
      {"all imported", header + "NEW,New Ltd\r\n", 0, {"custaddr: 1 client imported into ACME, 0 refused"}},
      {"refusals",
       header + "ALPHA,Again\r\nTHIRTEENCHARS,x\r\n,\r\n||||||||.|||,x\r\nNEW,New\r\nnew,Twice\r\n",
       1,
       {"(standard input): row 2: refused: billing name ALPHA already exists",
        "(standard input): row 3: refused: billing name \"THIRTEENCHARS\" is too long",
        "(standard input): row 5: refused: the billing name is the removal marker",
        "(standard input): row 7: refused: billing name NEW is taken earlier in the file, at row 6",
        "custaddr: 1 client imported into ACME, 4 refused"}},
      {"no header",
       "",
       2,
       {"custaddr: cannot import (standard input): the file is empty: it has no header row"}},
      {"a client sharing a stored address with lines of its own",
       "Billing Name,Name,Address 1,Address 2,Shares Address Of\r\nALPHA.2,Other Ltd,9 Other St,,ALPHA\r\n"
       "ALPHA.3,,,,ALPHA\r\nALPHA.4,ALPHA LTD,1 MAIN STREET,SPRINGFIELD,alpha\r\n",
       0,
       {"(standard input): row 2: its own name and address lines are left out: it shares the address of "
        "ALPHA, "
        "whose stored lines are kept",
        "custaddr: 3 clients imported into ACME, 0 refused"}},
      {"a file that is not UTF-8 is said so once",
       header + "NEW,M\xFCller\r\nNEW2,K\xF6ln\r\n",
       0,
       {"(standard input): the file is not UTF-8: read as Windows-1252 (--encoding=NAME reads it as another "
        "character set)",
        "custaddr: 2 clients imported into ACME, 0 refused"}},
      {"a value holding a line break is reported on one line",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:New\r\nNOTE:Billing name: NEW\r\nNOTE:one\\ntwo\r\nX-FOO:a\\nb\r\n"
       "END:VCARD\r\n",
       0,
       {"(standard input): X-FOO has no place: left out in 1 card, the first at card 1: \"a\\nb\"",
        "(standard input): card 1: NOTE \"one\\ntwo\" has no place: left out",
        "custaddr: 1 client imported into ACME, 0 refused"},
       ImportFormat::kVcard},
      {"a character set iconv does not know",
       header + "NEW,New\r\n",
       2,
       {"custaddr: cannot import (standard input): the character set \"NO-SUCH-SET\" is not known (iconv -l "
        "lists the names)"},
       ImportFormat::kCsv,
       "NO-SUCH-SET"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA"});
    const Ran ran = Import(harness, c.format, "ACME", c.input, false, c.encoding);
    EXPECT_EQ(ran.status, c.status);
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(ran.err, expected);
    EXPECT_TRUE(CheckBillingCode(harness.drives, "B", "ACME").Clean());
  }
}

// A full key file stops the import at the first client it has no room for:
// the ones before are imported, the rest reported.
TEST(ToolCommandsTest, ImportStopsWhereAFileIsFull) {
  const std::string csv = "Billing Name,Name\r\nNEW1,One\r\nNEW2,Two\r\n";
  {
    // One name short of the limit: the 999th is added.
    Harness harness;
    std::vector<std::string> names;
    for (int n = 1; n <= 998; ++n) names.push_back(NumberedClientName(n));
    WriteBillingCode(harness, "ACME", names);
    const Ran ran = Import(harness, ImportFormat::kCsv, "ACME", "Billing Name,Name\r\nNEW1,One\r\n");
    EXPECT_EQ(ran.status, 0) << ran.err;
    const std::string key = harness.folder.Read("ACME.KEY");
    ASSERT_EQ(key.size(), 1000 * kKeyRecordLength);
    EXPECT_EQ(key.substr(0, 14), Padded(" 1000", 12) + Int16(1000));
    EXPECT_EQ(key.substr(999 * kKeyRecordLength, 12), Padded("NEW1", 12));
    EXPECT_TRUE(CheckBillingCode(harness.drives, "B", "ACME").Clean());
  }
  {
    Harness harness;
    WriteBillingCodeAtTheLimits(harness.folder);
    WriteSetUpFiles(harness, "ACME");
    const Ran ran = Import(harness, ImportFormat::kCsv, "ACME", csv);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(
        ran.err,
        "(standard input): row 2: stopped: the key file is full (999 billing names): 2 clients from here "
        "on not imported\n"
        "custaddr: 0 clients imported into ACME, 0 refused, 2 not imported\n");
  }
}

// What stops the import before any client: status 2, the reason, and no
// file changed or made.
TEST(ToolCommandsTest, ImportThatCannotStartChangesNothing) {
  const struct {
    const char* what;
    std::function<void(Harness&)> prepare;
    const char* name;
    const char* err;
  } kCases[] = {
      {"a module holds the lock",
       [](Harness& h) {
         h.module.clientFiles.dataDrive = "B";
         h.module.clientFiles.billingCodeName = "ACME";
         OpenKeyFile(h.module.clientFiles);
         h.module.clientFiles.files.Lock(handle::kKey);
       },
       "ACME", "custaddr: cannot import into ACME: "},
      {"no subtotals", [](Harness& h) { h.folder.Remove("NEWCO.TOT"); }, "NEWCO",
       "custaddr: cannot import into NEWCO: B:NEWCO.TOT is missing: set up the billing code's subtotals and "
       "its billing codes and rates first\n"},
      {"no billing codes", [](Harness& h) { h.folder.Remove("NEWCO0.CDE"); }, "NEWCO",
       "custaddr: cannot import into NEWCO: B:NEWCO0.CDE is missing: set up the billing code's subtotals "
       "and its billing codes and rates first\n"},
      {"no DISKDRVE", [](Harness& h) { h.folder.Remove("DISKDRVE"); }, "ACME",
       "custaddr: cannot read the data drive from DISKDRVE in the current folder: "},
      {"the key file missing beside the others", [](Harness& h) { h.folder.Remove("ACME.KEY"); }, "ACME",
       "custaddr: cannot import into ACME: B:ACME.KEY is missing; the module makes it with O "
       "at its "
       "missing-file question"},
      {"the address file missing beside the others", [](Harness& h) { h.folder.Remove("ACME.ADD"); }, "ACME",
       "custaddr: cannot import into ACME: B:ACME.ADD is missing; the module makes it with O "
       "at its "
       "missing-file question"},
      {"a key file without a header", [](Harness& h) { h.folder.Write("ACME.KEY", ""); }, "ACME",
       "custaddr: cannot import into ACME: B:ACME.KEY holds no header; the module makes it "
       "anew with O"},
      {"only the summary file there", [](Harness& h) { h.folder.Write("NEWCO.SUM", ""); }, "NEWCO",
       "custaddr: cannot import into NEWCO: B:NEWCO.ADD is missing; the module makes it with "
       "O"},
      {"a pipe under the address file's name",
       [](Harness& h) { ASSERT_EQ(mkfifo((h.folder.path() / "NEWCO.ADD").c_str(), 0600), 0); }, "NEWCO",
       "custaddr: cannot import into NEWCO: "},
      {"a folder under the address file's name",
       [](Harness& h) { std::filesystem::create_directory(h.folder.path() / "NEWCO.ADD"); }, "NEWCO",
       "custaddr: cannot import into NEWCO: "},
      {"a billing code name the prompt refuses", [](Harness&) {}, "AC.ME",
       "custaddr: cannot import: the billing code name holds a period\n"},
      {"a billing code name too long", [](Harness&) {}, "ACMEACME",
       "custaddr: cannot import: the billing code name is longer than 7 characters\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA"});
    WriteSetUpFiles(harness, "NEWCO");
    c.prepare(harness);
    const auto before = FolderBytes(harness);
    for (const bool dryRun : {false, true}) {
      const Ran ran = Import(harness, ImportFormat::kCsv, c.name, "Billing Name\r\nNEW\r\n", dryRun);
      EXPECT_EQ(ran.status, 2);
      EXPECT_TRUE(ran.err.starts_with(c.err)) << ran.err;
      if (std::string_view(c.what).starts_with("a pipe") ||
          std::string_view(c.what).starts_with("a folder")) {
        EXPECT_NE(ran.err.find("(DOS error 75)"), std::string::npos) << ran.err;
      }
      EXPECT_EQ(FolderBytes(harness), before);
    }
  }
}

// A failure is told with the file and the system's reason, never with a
// guess from the DOS number; the statuses stay.
TEST(ToolCommandsTest, AFailureIsToldWithTheFileAndTheSystemsReason) {
  const struct {
    const char* what;
    std::function<void(Harness&)> prepare;
    const char* name;
    const char* file;  // "-": the CSV below on standard input; else relative to the folder
    const char* said;
    const char* notSaid;
  } kCases[] = {
      {"a full disk", [](Harness& h) { h.disk.FailAt(DiskCall::kWrite, 1, ENOSPC); }, "ACME", "-",
       ": No space left on device (DOS error 61)", "disk error"},
      {"an I/O error", [](Harness& h) { h.disk.FailAt(DiskCall::kWrite, 1, EIO); }, "ACME", "-",
       ": Input/output error (DOS error 71)", "drive not ready"},
      {"a read-only file system", [](Harness& h) { h.disk.FailAt(DiskCall::kOpen, 1, EROFS); }, "ACME", "-",
       ": Read-only file system (DOS error 70)", "permission denied"},
      {"a folder given as the file",
       [](Harness& h) { std::filesystem::create_directory(h.folder.path() / "in"); }, "ACME", "in",
       "/in: Is a directory\n", "empty"},
      {"a file that is not there", [](Harness&) {}, "ACME", "nosuch.csv",
       "/nosuch.csv: No such file or directory\n", "(standard input)"},
      {"a data drive that is no letter", [](Harness& h) { h.folder.Write("DISKDRVE", "BB\r\n"); }, "ACME",
       "-", "BB:ACME.TOT: not a name DOS takes (DOS error 64)", "missing"},
      {"a billing code name DOS refuses", [](Harness&) {}, "A*C", "-",
       "B:A*C.TOT: not a name DOS takes (DOS error 64)", "missing"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA"});
    c.prepare(harness);
    const std::string file = c.file == std::string("-") ? "-" : (harness.folder.path() / c.file).string();
    std::istringstream in("Billing Name\r\nNEW\r\n");
    std::ostringstream err;
    EXPECT_EQ(RunImport(harness.drives, {ImportFormat::kCsv, c.name, file, false}, in, err, harness.disk), 2);
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find(c.notSaid), std::string::npos) << err.str();
  }
}

// The lock of a running module stops the import with its error: 70.
TEST(ToolCommandsTest, ImportBesideAModuleGivesItsError70) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA"});
  harness.module.clientFiles.dataDrive = "B";
  harness.module.clientFiles.billingCodeName = "ACME";
  OpenKeyFile(harness.module.clientFiles);
  harness.module.clientFiles.files.Lock(handle::kKey);
  for (const bool dryRun : {false, true}) {
    const Ran ran = Import(harness, ImportFormat::kCsv, "ACME", "Billing Name\r\nNEW\r\n", dryRun);
    EXPECT_EQ(ran.status, 2);
    EXPECT_TRUE(ran.err.starts_with("custaddr: cannot import into ACME: ")) << ran.err;
    EXPECT_NE(ran.err.find("ACME.KEY is locked: another run holds the billing code (DOS error 70)\n"),
              std::string::npos)
        << ran.err;
    EXPECT_TRUE(ran.err.ends_with("custaddr: nothing imported\n")) << ran.err;
  }
}

// A dry run says what the import would do and leaves every file as it was,
// making none, for a billing code with client files and for one without.
TEST(ToolCommandsTest, DryRunReportsTheImportAndWritesNothing) {
  const std::string csv = "Billing Name,Name,Start Balance\r\nNEW,New Ltd,1.50\r\nALPHA,Again,\r\n";
  const struct {
    const char* code;
    const char* err;
  } kCases[] = {
      {"ACME",
       "(standard input): row 3: refused: billing name ALPHA already exists\n"
       "custaddr: dry run: 1 client would be imported into ACME, 1 refused; nothing written\n"},
      {"NEWCO",
       "custaddr: NEWCO has no client files: they would be made\n"
       "custaddr: dry run: 2 clients would be imported into NEWCO, 0 refused; nothing written\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA"});
    WriteSetUpFiles(harness, "NEWCO");
    const auto before = FolderBytes(harness);
    const Ran dry = Import(harness, ImportFormat::kCsv, c.code, csv, true);
    EXPECT_EQ(dry.status, std::string_view(c.code) == "ACME" ? 1 : 0);
    EXPECT_EQ(dry.err, c.err);
    EXPECT_EQ(FolderBytes(harness), before);
    // The import itself then does what the dry run said.
    const Ran real = Import(harness, ImportFormat::kCsv, c.code, csv);
    std::string said = dry.err;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"they would be made", "made them"},
                                   {"dry run: ", ""},
                                   {" would be imported", " imported"},
                                   {"; nothing written", ""}}) {
      if (const std::size_t at = said.find(from); at != std::string::npos) said.replace(at, from.size(), to);
    }
    EXPECT_EQ(real.err, said);
  }
}

// A drive mounted read-only, or files that may not be written: an open for
// writing of a path that `refuses` fails with the errno, every other call
// reaches the disk.
class UnwritableDisk final : public Disk {
 public:
  UnwritableDisk(std::function<bool(const std::filesystem::path&)> refuses, int errnoValue)
      : refuses_(std::move(refuses)), errno_(errnoValue) {}
  int Open(const std::filesystem::path& path, int flags) override {
    if ((flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0 && refuses_(path)) {
      errno = errno_;
      return -1;
    }
    return real_.Open(path, flags);
  }
  ssize_t Read(int fd, char* bytes, std::size_t count, off_t offset) override {
    return real_.Read(fd, bytes, count, offset);
  }
  ssize_t Write(int fd, const char* bytes, std::size_t count, off_t offset) override {
    return real_.Write(fd, bytes, count, offset);
  }
  int Flush(int fd) override { return real_.Flush(fd); }
  int FlushFolder(const std::filesystem::path& folder) override { return real_.FlushFolder(folder); }
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return real_.Rename(from, to);
  }
  int Delete(const std::filesystem::path& path) override { return real_.Delete(path); }
  int Close(int fd) override { return real_.Close(fd); }

 private:
  Disk& real_ = TheSystemDisk();
  std::function<bool(const std::filesystem::path&)> refuses_;
  int errno_;
};

// A dry run on a drive the import cannot write stops as the import stops,
// with the same error, and writes nothing.
TEST(ToolCommandsTest, DryRunOnADriveTheImportCannotWriteStopsAsTheImport) {
  const auto anyPath = [](const std::filesystem::path&) { return true; };
  const struct {
    const char* what;
    const char* code;
    std::function<bool(const std::filesystem::path&)> refuses;
    int errnoValue;
    const char* said;
  } kCases[] = {
      {"a read-only drive", "ACME", anyPath, EROFS, ": Read-only file system (DOS error 70)\n"},
      {"a read-only drive, new files", "NEWCO", anyPath, EROFS, ": Read-only file system (DOS error 70)\n"},
      {"an ageing file that may not be written", "ACME",
       [](const std::filesystem::path& path) { return path.filename() == "ACME.AGE"; }, EACCES,
       "ACME.AGE: Permission denied (DOS error 70)\n"},
      {"a folder no file may be made in", "NEWCO",
       [](const std::filesystem::path& path) { return !std::filesystem::exists(path); }, EACCES,
       ": Permission denied (DOS error 70)\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA"});
    WriteSetUpFiles(harness, "NEWCO");
    const auto before = FolderBytes(harness);
    UnwritableDisk disk(c.refuses, c.errnoValue);
    std::string importSaid;
    for (const bool dryRun : {false, true}) {
      std::istringstream in("Billing Name\r\nNEW\r\n");
      std::ostringstream err;
      const int status = RunImport(harness.drives, {ImportFormat::kCsv, c.code, "-", dryRun}, in, err, disk);
      EXPECT_EQ(status, 2) << dryRun << err.str();
      EXPECT_TRUE(err.str().starts_with("custaddr: cannot import into " + std::string(c.code) + ": "))
          << err.str();
      EXPECT_NE(err.str().find(c.said), std::string::npos) << dryRun << err.str();
      EXPECT_TRUE(err.str().ends_with("custaddr: nothing imported\n")) << err.str();
      EXPECT_EQ(FolderBytes(harness), before);
      // Where the files are there, the dry run names the file the import names.
      if (std::string_view(c.code) == "ACME" && dryRun) {
        EXPECT_EQ(err.str(), importSaid);
      }
      importSaid = err.str();
    }
  }
}

// The tools take a billing code name as the billing code prompt takes a
// typed one: normalised (small letters as capitals, control characters
// left out), and refused, with the prompt's reason, where the prompt refuses
// it.
TEST(ToolCommandsTest, TheToolsTakeTheBillingCodeNameAsThePromptDoes) {
  const struct {
    const char* typed;
    const char* refusal;  // nullptr: taken, as ACME
  } kCases[] = {
      {"acme", nullptr},
      {"AC\tME", nullptr},
      {"ACME ", "the billing code name holds a blank"},
      {"ACMELONGNAME", "the billing code name is longer than 7 characters"},
      {"ACMEACM", nullptr},
      {"AC\\ME", "the billing code name holds a backslash"},
      {"AC,ME", "the billing code name holds a comma"},
      {"AC/ME", "the billing code name holds a slash"},
      {"AC:ME", "the billing code name holds a colon"},
      {"", "the billing code name is empty"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA"});
    WriteBillingCode(harness, "ACMEACM", {"ALPHA"});
    const auto before = FolderBytes(harness);
    const Ran check = Check(harness, c.typed);
    const Ran exported = Export(harness, ExportFormat::kCsv, c.typed);
    const Ran imported = Import(harness, ImportFormat::kCsv, c.typed, "Billing Name\r\nALPHA\r\n", true);
    if (c.refusal == nullptr) {
      const std::string code = std::string_view(c.typed) == "ACMEACM" ? "ACMEACM" : "ACME";
      EXPECT_EQ(check.status, 0) << check.out << check.err;
      EXPECT_NE(check.out.find(code + ": consistent"), std::string::npos) << check.out;
      EXPECT_EQ(exported.status, 0) << exported.err;
      EXPECT_NE(exported.err.find(" clients of " + code + " exported"), std::string::npos) << exported.err;
      EXPECT_NE(imported.err.find("billing name ALPHA already exists"), std::string::npos) << imported.err;
      continue;
    }
    EXPECT_EQ(check.status, 2);
    EXPECT_EQ(check.err, "custaddr: cannot check: " + std::string(c.refusal) + "\n");
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(exported.status, 2);
    EXPECT_EQ(exported.err, "custaddr: cannot export: " + std::string(c.refusal) + "\n");
    EXPECT_EQ(exported.out, "");
    EXPECT_EQ(imported.status, 2);
    EXPECT_EQ(imported.err, "custaddr: cannot import: " + std::string(c.refusal) + "\n");
    EXPECT_EQ(FolderBytes(harness), before);
  }
}
}  // namespace
}  // namespace custaddr::test

namespace custaddr::test {
namespace {

// The command line read in a UTF-8 terminal's encoding, as a shell gives it.
class Utf8CommandLine {
 public:
  Utf8CommandLine() : saved_(std::setlocale(LC_CTYPE, nullptr)) { std::setlocale(LC_CTYPE, "C.UTF-8"); }
  ~Utf8CommandLine() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  Utf8CommandLine(const Utf8CommandLine&) = delete;
  Utf8CommandLine& operator=(const Utf8CommandLine&) = delete;

 private:
  std::string saved_;
};

// The tools name a billing code's files as the module does: ÄBC.ADD (the
// module's name for them in UTF-8) for ÄBC, and nothing at all for a
// character CP437 lacks, which the module takes as its stand-in "?".
TEST(ToolCommandsTest, TheToolsNameTheFilesAsTheModuleDoes) {
  const Utf8CommandLine utf8;
  Harness harness;
  WriteBillingCode(harness,
                   "\xC3\x84"
                   "BC",
                   {"ALPHA"});
  const Ran check = Check(harness,
                          "\xC3\x84"
                          "BC");
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("\xC3\x84"
                           "BC: consistent"),
            std::string::npos)
      << check.out;
  const Ran exported = Export(harness, ExportFormat::kVcard,
                              "\xC3\x84"
                              "BC");
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("UID;VALUE=text:\xC3\x84"
                              "BC/ALPHA"),
            std::string::npos)
      << exported.out;
  const Ran imported = Import(harness, ImportFormat::kCsv,
                              "\xC3\x84"
                              "BC",
                              "Billing Name\r\nNEW\r\n");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err,
            "custaddr: 1 client imported into \xC3\x84"
            "BC, 0 refused\n");

  const auto before = FolderBytes(harness);
  WriteSetUpFiles(harness, "?");
  const Ran euro = Import(harness, ImportFormat::kCsv, "\xE2\x82\xAC", "Billing Name\r\nNEW\r\n");
  EXPECT_EQ(euro.status, 2) << euro.err;
  harness.folder.Remove("?.TOT");
  harness.folder.Remove("?0.CDE");
  EXPECT_EQ(FolderBytes(harness), before) << euro.err;
}

// A file longer than the most the import reads (its size known, read in one
// go) is taken up to its last line end before that: the clients there are
// imported, and the rest is told as not read.
TEST(ToolCommandsTest, AFileLongerThanTheImportReadsEndsAtALineEnd) {
  Harness harness;
  harness.WriteDiskDrive();
  WriteSetUpFiles(harness, "NEWCO");
  harness.folder.Write("long.csv", "Billing Name,Name\r\nNEW,New Ltd\r\nCUT,Cut Ltd");
  // Zero bytes up to a little beyond 16 MiB, without a line end among them.
  const std::filesystem::path file = harness.folder.path() / "long.csv";
  std::filesystem::resize_file(file, (std::uintmax_t{16} << 20) + 10);
  std::istringstream none;
  std::ostringstream err;
  const int status =
      RunImport(harness.drives, {ImportFormat::kCsv, "NEWCO", file.string(), false}, none, err, harness.disk);
  EXPECT_EQ(status, tool_status::kSomeLeftOut) << err.str();
  EXPECT_NE(err.str().find("long.csv: the file is longer than 16 MiB"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("1 client imported into NEWCO"), std::string::npos) << err.str();
  const std::string exported = Export(harness, ExportFormat::kCsv, "NEWCO").out;
  EXPECT_NE(exported.find("\r\nNEW,New Ltd,"), std::string::npos) << exported;
  EXPECT_EQ(exported.find("CUT"), std::string::npos) << exported;
}

// No input ends a tool without a message: every failure is told, status 2.
TEST(ToolCommandsTest, NoInputMakesAToolAbort) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA"});
  {
    // A summary file of gigabytes, all but empty (a sparse file).
    std::filesystem::resize_file(harness.folder.path() / "ACME.SUM", std::uintmax_t{3} << 30);
    const Ran check = Check(harness);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // The dry run copies nothing of a file the import does not read.
    const Ran dry = Import(harness, ImportFormat::kCsv, "ACME", "Billing Name\r\nNEW\r\n", true);
    EXPECT_EQ(dry.status, 0) << dry.err;
    harness.folder.Write("ACME.SUM", ZeroRecord(114));
  }
  {
    std::istringstream none;
    std::ostringstream err;
    const int status =
        RunImport(harness.drives, {ImportFormat::kCsv, "ACME", "/dev/zero", false}, none, err, harness.disk);
    EXPECT_EQ(status, 2) << err.str();
    EXPECT_NE(err.str().find("/dev/zero: the file is longer than 16 MiB"), std::string::npos) << err.str();
  }
  {
    const char* const saved = std::getenv("TMPDIR");
    const std::string kept = saved != nullptr ? saved : "";
    setenv("TMPDIR", "/nonexistent", 1);
    const Ran dry = Import(harness, ImportFormat::kCsv, "ACME", "Billing Name\r\nNEW\r\n", true);
    if (saved != nullptr) {
      setenv("TMPDIR", kept.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    EXPECT_EQ(dry.status, 2) << dry.err;
    EXPECT_NE(dry.err.find("cannot make a folder for the dry run"), std::string::npos) << dry.err;
  }
}

}  // namespace
}  // namespace custaddr::test

namespace custaddr::test {
namespace {

// Two imports into a billing code without client files, the second run
// whole while the first is about to take its lock: the second makes the
// files, and the first adds its clients to them; no client of either is
// lost or mixed.
TEST(ToolCommandsTest, TwoImportsIntoANewBillingCodeMeetAtTheLock) {
  Harness harness;
  harness.WriteDiskDrive("B\r\n");
  WriteSetUpFiles(harness, "NEWCO");
  Ran second;
  bool ran = false;
  harness.disk.beforeLock = [&] {
    if (std::exchange(ran, true)) return;
    FaultyDisk other;
    std::istringstream in("Billing Name,Name\r\nSECOND,Second Ltd\r\n");
    std::ostringstream err;
    second.status = RunImport(harness.drives, {ImportFormat::kCsv, "NEWCO", "-", false}, in, err, other);
    second.err = err.str();
  };
  const Ran first = Import(harness, ImportFormat::kCsv, "NEWCO", "Billing Name,Name\r\nFIRST,First Ltd\r\n");
  harness.disk.beforeLock = {};
  ASSERT_TRUE(ran);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(first.err, "custaddr: 1 client imported into NEWCO, 0 refused\n");
  const std::string key = harness.folder.Read("NEWCO.KEY");
  EXPECT_NE(key.find(Padded("SECOND", 12)), std::string::npos);
  EXPECT_NE(key.find(Padded("FIRST", 12)), std::string::npos);
  const CheckReport report = CheckBillingCode(harness.drives, "B", "NEWCO");
  EXPECT_TRUE(report.Clean());
  EXPECT_EQ(FolderBytes(harness).count("NEWCO.$KE"), 0U) << "no work file left behind";
}

}  // namespace
}  // namespace custaddr::test

namespace custaddr::test {
namespace {

// The file is read before the lock, with the names stored as the key file
// lay; a name stored by another run in the meantime is refused all the same.
TEST(ToolCommandsTest, ANameStoredWhileTheFileWasReadIsRefused) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA"});
  bool ran = false;
  harness.disk.beforeLock = [&] {
    if (std::exchange(ran, true)) return;
    FaultyDisk other;
    std::istringstream in("Billing Name,Name\r\nNEW,Other Run Ltd\r\n");
    std::ostringstream err;
    EXPECT_EQ(RunImport(harness.drives, {ImportFormat::kCsv, "ACME", "-", false}, in, err, other), 0)
        << err.str();
  };
  const Ran ran2 = Import(harness, ImportFormat::kCsv, "ACME", "Billing Name,Name\r\nNEW,New Ltd\r\n");
  harness.disk.beforeLock = {};
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran2.status, 1) << ran2.err;
  EXPECT_NE(ran2.err.find("row 2: refused: billing name NEW"), std::string::npos) << ran2.err;
  const std::string key = harness.folder.Read("ACME.KEY");
  EXPECT_EQ(key.find(Padded("NEW", 12)), key.rfind(Padded("NEW", 12))) << "stored once";
}

}  // namespace
}  // namespace custaddr::test
