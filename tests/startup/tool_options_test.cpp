#include "startup/tool_options.h"

#include <gtest/gtest.h>

#include <vector>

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
  } kCases[] = {
      {{}, Kind::kRunModule, ""},
      {{"ACME"}, Kind::kRunModule, ""},
      {{"ACME", "SMITH"}, Kind::kRunModule, ""},
      {{"-x"}, Kind::kRunModule, ""},
      {{"--help"}, Kind::kHelp, ""},
      {{"--version"}, Kind::kVersion, ""},
      {{"--check", "ACME"}, Kind::kCheck, "ACME"},
      {{"--export=csv", "ACME"}, Kind::kExportCsv, "ACME"},
      {{"--export=vcard", "acme"}, Kind::kExportVcard, "acme"},
  };
  for (const auto& c : kCases) {
    const ToolRequest request = Parse(c.words);
    EXPECT_EQ(request.kind, c.kind) << (c.words.empty() ? "" : c.words[0]);
    EXPECT_EQ(request.billingCodeName, c.billingCodeName);
  }
}

TEST(ToolOptionsTest, RefusesUnknownOptionsAndMissingNames) {
  const struct {
    std::vector<const char*> words;
    const char* error;
  } kCases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--"}, "unknown option --"},
      {{"ACME", "--check"}, "an option comes first: --check"},
      {{"--check"}, "--check needs one billing code name"},
      {{"--check", "ACME", "SMITH"}, "--check needs one billing code name"},
      {{"--check", "--help"}, "unknown option --help"},
      {{"--export", "ACME"}, "--export takes =csv or =vcard"},
      {{"--export=pdf", "ACME"}, "--export takes =csv or =vcard"},
      {{"--help", "ACME"}, "--help takes nothing after it"},
  };
  for (const auto& c : kCases) {
    const ToolRequest request = Parse(c.words);
    EXPECT_EQ(request.kind, Kind::kUsageError) << c.error;
    EXPECT_EQ(request.error, c.error);
  }
}

TEST(ToolOptionsTest, UsageListsBothOptions) {
  for (const char* option : {"--check BILLING-CODE-NAME", "--export=csv BILLING-CODE-NAME",
                             "--export=vcard BILLING-CODE-NAME", "CUSTADDR_DRIVE_A", "custaddr(1)"}) {
    EXPECT_NE(UsageText().find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace custaddr
