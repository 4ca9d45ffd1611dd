#include "startup/tool_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <sstream>

#include "records/key_file.h"
#include "support/client_fixture.h"
#include "support/harness.h"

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

TEST(ToolCommandsTest, CheckEndsWithASummaryAndItsStatus) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO"});
  const Ran clean = Check(harness);
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "ACME: consistent (2 billing names, 2 addresses, 2 ageing records)\n");
  EXPECT_EQ(clean.err, "");

  harness.folder.Write("TMPFLE", "");
  std::string key = harness.folder.Read("ACME.KEY");
  key.replace(0, 12, Padded(" 7", 12));
  harness.folder.Write("ACME.KEY", key);
  const Ran damaged = Check(harness);
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.out,
            "B:TMPFLE: the key-file rewrite was left unfinished: its temporary file is still there\n"
            "B:ACME.KEY record 1: header recordsInUse 7, but 2 billing names are in use (3 expected)\n"
            "ACME: 2 inconsistencies found (2 billing names, 2 addresses, 2 ageing records)\n");
}

// A module holding the billing code's lock has its work files in hand: the
// check says so and counts them as no inconsistency.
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
      "ACME: open in the module; what it has in hand is not counted\n"
      "B:TMPFLE: the key-file rewrite is in progress in the module: its temporary file is being written\n"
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
    const char* reason;
    const char* name = "ACME";
  };
  std::vector<Case> cases = {
      {"a missing billing code", [](Harness& h) { h.folder.Remove("ACME.ADD"); },
       "cannot read the files of ACME: DOS error 53"},
      {"no DISKDRVE", [](Harness& h) { h.folder.Remove("DISKDRVE"); },
       "cannot read the data drive from DISKDRVE in the current folder: DOS error 53"},
      {"a drive whose folder cannot be read",
       [](Harness& h) { h.drives.SetFolder('B', h.folder.path() / "DISKDRVE"); },
       "cannot read the files of ACME: DOS error 71"},
      {"a name DOS refuses", [](Harness&) {}, "DOS error 64", "../ACME"},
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
                     "DOS error 70"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"ALPHA"});
    c.prepare(harness);
    const Ran check = Check(harness, c.name);
    EXPECT_EQ(check.status, 2);
    EXPECT_NE(check.err.find(c.reason), std::string::npos) << check.err;
    EXPECT_EQ(check.out.find("consistent"), std::string::npos) << check.out;
    for (const ExportFormat format : {ExportFormat::kCsv, ExportFormat::kVcard}) {
      const Ran exported = Export(harness, format, c.name);
      EXPECT_EQ(exported.status, 2);
      EXPECT_EQ(exported.out, "");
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
