#include "startup/tool_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "startup/start_up.h"

namespace custaddr {
namespace {

using Kind = ToolRequest::Kind;

ToolRequest Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "custaddr");
  return ParseToolOptions(static_cast<int>(words.size()), words.data());
}

TEST(ToolOptionsTest, RecognisesTheOptionsAndLeavesTheCommandTailAlone) {
  const struct {
    std::vector<const char*> words;
    Kind kind;
    const char* billingCodeName;
    std::vector<std::string> tailWords;
  } kCases[] = {
      {{}, Kind::kRunModule, "", {}},
      {{"ACME"}, Kind::kRunModule, "", {"ACME"}},
      {{"ACME", "SMITH"}, Kind::kRunModule, "", {"ACME", "SMITH"}},
      {{"--"}, Kind::kRunModule, "", {}},
      {{"--", "-H"}, Kind::kRunModule, "", {"-H"}},
      {{"--", "--help"}, Kind::kRunModule, "", {"--help"}},
      {{"ACME", "--", "-SMITH"}, Kind::kRunModule, "", {"ACME", "-SMITH"}},
      {{"--", "ACME", "--"}, Kind::kRunModule, "", {"ACME", "--"}},  // only the first ends the options
      {{"--help"}, Kind::kHelp, "", {}},
      {{"-h"}, Kind::kHelp, "", {}},
      {{"--version"}, Kind::kVersion, "", {}},
      {{"--check", "ACME"}, Kind::kCheck, "ACME", {}},
      {{"--check", "--", "-H"}, Kind::kCheck, "-H", {}},
      {{"--export=csv", "ACME"}, Kind::kExportCsv, "ACME", {}},
      {{"--export=vcard", "acme"}, Kind::kExportVcard, "acme", {}},
  };
  for (const auto& c : kCases) {
    const ToolRequest request = Parse(c.words);
    const std::string line =
        c.words.empty() ? "" : c.words[0] + std::string(c.words.size() > 1 ? " ..." : "");
    EXPECT_EQ(request.kind, c.kind) << line << request.error;
    EXPECT_EQ(request.billingCodeName, c.billingCodeName) << line;
    EXPECT_EQ(request.tailWords, c.tailWords) << line;
  }
}

TEST(ToolOptionsTest, TheImportTakesANameAFileAndADryRun) {
  const struct {
    std::vector<const char*> words;
    Kind kind;
    const char* billingCodeName;
    const char* file;
    bool dryRun;
    std::optional<std::string> encoding = std::nullopt;
  } kCases[] = {
      {{"--import=csv", "ACME", "clients.csv"}, Kind::kImportCsv, "ACME", "clients.csv", false},
      {{"--import=vcard", "acme", "-"}, Kind::kImportVcard, "acme", "-", false},
      {{"--import=csv", "--dry-run", "ACME", "-"}, Kind::kImportCsv, "ACME", "-", true},
      {{"--import=csv", "ACME", "--dry-run", "a.csv"}, Kind::kImportCsv, "ACME", "a.csv", true},
      {{"--import=csv", "--", "ACME", "--dry-run"}, Kind::kImportCsv, "ACME", "--dry-run", false},
      {{"--import=vcard", "--dry-run", "--", "-A", "-"}, Kind::kImportVcard, "-A", "-", true},
      {{"--dry-run", "--import=csv", "ACME", "a.csv"}, Kind::kImportCsv, "ACME", "a.csv", true},
      {{"--dry-run", "--import=vcard", "--", "-A", "-"}, Kind::kImportVcard, "-A", "-", true},
      {{"--encoding=CP850", "--dry-run", "--import=csv", "ACME", "a.csv"},
       Kind::kImportCsv,
       "ACME",
       "a.csv",
       true,
       "CP850"},
      {{"--import=csv", "--encoding=CP850", "ACME", "a.csv"},
       Kind::kImportCsv,
       "ACME",
       "a.csv",
       false,
       "CP850"},
      {{"--import=vcard", "ACME", "--dry-run", "--encoding=latin1", "-"},
       Kind::kImportVcard,
       "ACME",
       "-",
       true,
       "latin1"},
  };
  for (const auto& c : kCases) {
    const ToolRequest request = Parse(c.words);
    EXPECT_EQ(request.kind, c.kind) << c.words[1] << request.error;
    EXPECT_EQ(request.billingCodeName, c.billingCodeName) << c.words[1];
    EXPECT_EQ(request.importFile, c.file) << c.words[1];
    EXPECT_EQ(request.dryRun, c.dryRun) << c.words[1];
    EXPECT_EQ(request.encoding, c.encoding) << c.words[1];
  }
}

// The 22 characters of the tail are counted after the end of the options.
TEST(ToolOptionsTest, TheEndOfTheOptionsIsNoPartOfTheTail) {
  const ToolRequest request = Parse({"--", "-ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
  const CommandLine handedOver = ParseCommandLine(CommandTail(request.tailWords));
  EXPECT_EQ(handedOver.billingCodeName, "-ABCDEFGHIJKLMNOPQRSTU");
  EXPECT_EQ(handedOver.startChoice, StartChoice::kBillingCodeHandedOver);
}

TEST(ToolOptionsTest, RefusesUnknownOptionsAndMissingNames) {
  const struct {
    std::vector<const char*> words;
    const char* error;
  } kCases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"-x"}, "unknown option -x"},
      {{"-H"}, "unknown option -H"},
      {{"-"}, "unknown option -"},
      {{"ACME", "-x"}, "unknown option -x"},
      {{"ACME", "SMITH", "-"}, "unknown option -"},
      {{"ACME", "--check"}, "an option comes first: --check"},
      {{"ACME", "-h"}, "an option comes first: -h"},
      {{"-h", "ACME"}, "-h takes nothing after it"},
      {{"--check"}, "--check needs one billing code name"},
      {{"--check", "ACME", "SMITH"}, "--check needs one billing code name"},
      {{"--check", "--help"}, "--help stands alone"},
      {{"--check", "-H"}, "unknown option -H"},
      {{"--check", "--"}, "--check needs one billing code name"},
      {{"--check", "--", "ACME", "SMITH"}, "--check needs one billing code name"},
      {{"--check", "ACME", "--dry-run"}, "an option comes first: --dry-run"},
      {{"--export=csv", "ACME", "--help"}, "an option comes first: --help"},
      {{"--export=vcard", "ACME", "-x"}, "unknown option -x"},
      {{"--check", "--", "ACME", "-x"}, "--check needs one billing code name"},
      {{"--check", "ACME", "--", "-x"}, "--check needs one billing code name"},
      {{"--export", "ACME"}, "--export takes =csv or =vcard"},
      {{"--export=pdf", "ACME"}, "--export takes =csv or =vcard"},
      {{"--help", "ACME"}, "--help takes nothing after it"},
      {{"--import=csv", "ACME"}, "--import=csv needs a billing code name and a file"},
      {{"--import=vcard", "ACME", "a", "b"}, "--import=vcard needs a billing code name and a file"},
      {{"--import=csv", "--dry", "ACME", "a"}, "unknown option --dry"},
      {{"--import", "ACME", "a"}, "--import takes =csv or =vcard"},
      {{"--import=xls", "ACME", "a"}, "--import takes =csv or =vcard"},
      {{"--dry-run", "--check", "ACME"}, "--dry-run goes with --import"},
      {{"--dry-run", "ACME"}, "--dry-run goes with --import"},
      {{"--encoding=CP850", "--export=csv", "ACME"}, "--encoding=CP850 goes with --import"},
      {{"--check", "--export=csv", "ACME"},
       "one of --check, --export and --import at a time: --check and "
       "--export=csv"},
      {{"ACME", "--dry-run"}, "an option comes first: --dry-run"},
      {{"--import=csv", "--encoding=", "ACME", "a"}, "--encoding= needs the name of a character set"},
      {{"ACME", "--import=csv"}, "an option comes first: --import=csv"},
  };
  for (const auto& c : kCases) {
    const ToolRequest request = Parse(c.words);
    EXPECT_EQ(request.kind, Kind::kUsageError) << c.error;
    EXPECT_EQ(request.error, c.error);
  }
}

TEST(ToolOptionsTest, UsageListsBothOptions) {
  for (const char* option :
       {"--check BILLING-CODE-NAME", "--export=csv BILLING-CODE-NAME", "--export=vcard BILLING-CODE-NAME",
        "--import=csv [--dry-run] [--encoding=NAME] BILLING-CODE-NAME FILE",
        "--import=vcard [--dry-run] [--encoding=NAME] BILLING-CODE-NAME FILE", "--encoding=NAME",
        "CUSTADDR_DRIVE_A", "NO_COLOR", "-h, --help", "custaddr(1)"}) {
    EXPECT_NE(UsageText().find(option), std::string::npos) << option;
  }
}

// Short, so the fault stays in sight; the whole text is --help's.
TEST(ToolOptionsTest, AUsageErrorNamesTheFaultTheUsageLineAndTheHelp) {
  EXPECT_EQ(UsageErrorText("unknown option -x"),
            "custaddr: unknown option -x\n"
            "Usage: custaddr [--] [BILLING-CODE-NAME [BILLING-NAME]]\n"
            "Try 'custaddr --help' for the options and the settings.\n");
  EXPECT_TRUE(UsageText().starts_with("Usage: custaddr [--] [BILLING-CODE-NAME [BILLING-NAME]]\n"));
}

}  // namespace
}  // namespace custaddr
