#pragma once

#include <string>

namespace custaddr {

// What the words on the command line ask for. The machine-side commands are
// recognised here, before the module's own command tail is looked at.
struct ToolRequest {
  enum class Kind { kRunModule, kHelp, kVersion, kCheck, kExportCsv, kExportVcard, kUsageError };
  Kind kind = Kind::kRunModule;
  std::string billingCodeName;  // for the check and the export
  std::string error;            // for a usage error
};

// --help, --version, --check NAME, --export=csv NAME, --export=vcard NAME;
// any other word beginning with "--" is a usage error, never a billing code name.
ToolRequest ParseToolOptions(int argc, const char* const* argv);

// The usage and the settings, for --help and after a usage error.
std::string UsageText();

}  // namespace custaddr
