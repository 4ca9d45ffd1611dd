#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace custaddr {

// What the words on the command line ask for. The machine-side commands are
// recognised here, before the module's own command tail is looked at.
struct ToolRequest {
  enum class Kind {
    kRunModule,
    kHelp,
    kVersion,
    kCheck,
    kExportCsv,
    kExportVcard,
    kImportCsv,
    kImportVcard,
    kUsageError
  };
  Kind kind = Kind::kRunModule;
  std::string billingCodeName;         // for the check, the export and the import
  std::string error;                   // for a usage error
  std::vector<std::string> tailWords;  // for the module: the words of its command tail
  std::string importFile;              // for the import: a file name, or "-" for standard input
  bool dryRun = false;                 // for the import: report, write nothing
  // For the import: the iconv name of the file's character set (--encoding=NAME).
  std::optional<std::string> encoding = std::nullopt;
};

// --help (or -h), --version, --check NAME, --export=csv NAME, --export=vcard
// NAME, --import=csv [--dry-run] [--encoding=NAME] NAME FILE, --import=vcard
// [--dry-run] [--encoding=NAME] NAME FILE. The options come before the
// operands, in any order (--dry-run and --encoding= before or after
// --import=, or among the import's operands); "--" ends the options, so the
// words after it are the operands even when they begin with "-". Any other
// word beginning with "-" is a usage error, never a billing code name.
ToolRequest ParseToolOptions(int argc, const char* const* argv);

// The usage and the settings, for --help.
std::string UsageText();
// What a usage error prints: the fault, the usage line and where to read more.
std::string UsageErrorText(std::string_view error);

}  // namespace custaddr
