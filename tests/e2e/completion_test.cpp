#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.h"

namespace custaddr::e2e {
namespace {

constexpr const char* kBashCompletion = "/usr/share/bash-completion/bash_completion";

// Loads bash-completion and the program's completion, then completes a line
// as bash hands it over: its words split at blanks and "=" (a word of its
// own, as COMP_WORDBREAKS has it), the cursor at its end. Prints the
// candidates, one a line, in order.
const char* const kCompleteLine = R"(
source "$1"
source "$2"
line=$3
COMP_WORDS=()
for word in $line; do
  while [[ $word == *=* ]]; do
    [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
    COMP_WORDS+=("=")
    word=${word#*=}
  done
  COMP_WORDS+=("$word")
done
[[ $line == *' ' ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
COMPREPLY=()
complete -p custaddr >/dev/null || exit 3
_custaddr custaddr "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
exit 0
)";

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The candidates for the line, or "failed" when bash did not complete it.
std::string Complete(const std::filesystem::path& folder, const std::string& line) {
  const test::TempFolder script;
  script.Write("complete.sh", kCompleteLine);
  const std::string command = "cd " + Quote(folder.string()) + " && CUSTADDR_DRIVE_B=data bash " +
                              Quote((script.path() / "complete.sh").string()) + " " + Quote(kBashCompletion) +
                              " " + Quote(CUSTADDR_COMPLETION) + " " + Quote(line) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "failed";
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  return pclose(pipe) == 0 ? out : "failed: " + out;
}

// The options, the formats after --import= and --export=, the character sets
// after --encoding=, the billing code names on the drive DISKDRVE names (its folder set as a drive setting),
// and file names for the import's file.
TEST(CompletionTest, BashCompletesOptionsFormatsBillingCodesAndFiles) {
  ASSERT_TRUE(std::filesystem::exists(kBashCompletion)) << "the bash-completion package is missing";
  const test::TempFolder folder;
  folder.Write("DISKDRVE", "B\r\n");
  std::filesystem::create_directory(folder.path() / "data");
  for (const char* name : {"ACME.KEY", "ACME.ADD", "acme.age", "demo.add", "OLDCO.KEY", "ACME.TOT"})
    folder.Write(std::string("data/") + name, "");
  folder.Write("clients.csv", "");
  folder.Write("contacts.vcf", "");
  const struct {
    const char* line;
    const char* candidates;
  } kCases[] = {
      {"custaddr --im", "--import=\n"},
      {"custaddr --che", "--check\n"},
      {"custaddr --dr", "--dry-run\n"},
      {"custaddr --import=", "csv\nvcard\n"},
      {"custaddr --export=v", "vcard\n"},
      {"custaddr --check ", "ACME\nDEMO\nOLDCO\n"},
      {"custaddr --export=csv o", "OLDCO\n"},
      {"custaddr a", "ACME\n"},
      {"custaddr --import=csv ", "ACME\nDEMO\nOLDCO\n"},
      {"custaddr --dry-run --import=vcard ACME c", "clients.csv\ncontacts.vcf\n"},
      {"custaddr --import=csv --dry-run ACME cl", "clients.csv\n"},
      {"custaddr --check ACME ", ""},
      {"custaddr --import=csv --encoding=iso-8859-15", "ISO-8859-15\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Complete(folder.path(), c.line), c.candidates) << c.line;
  }
}

}  // namespace
}  // namespace custaddr::e2e
