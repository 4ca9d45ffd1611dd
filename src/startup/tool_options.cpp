#include "startup/tool_options.h"

#include <string_view>

namespace custaddr {

namespace {

using Kind = ToolRequest::Kind;

ToolRequest UsageError(std::string error) { return {Kind::kUsageError, {}, std::move(error)}; }

// The options that take one billing code name.
struct NamedOption {
  std::string_view word;
  Kind kind;
};
constexpr NamedOption kNamedOptions[] = {
    {"--check", Kind::kCheck},
    {"--export=csv", Kind::kExportCsv},
    {"--export=vcard", Kind::kExportVcard},
};

}  // namespace

ToolRequest ParseToolOptions(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word(argv[i]);
    if (!word.starts_with("--")) continue;
    if (i > 1) return UsageError("an option comes first: " + std::string(word));
    if (word == "--help" || word == "--version") {
      if (argc != 2) return UsageError(std::string(word) + " takes nothing after it");
      return {word == "--help" ? Kind::kHelp : Kind::kVersion, {}, {}};
    }
    for (const NamedOption& option : kNamedOptions) {
      if (word != option.word) continue;
      if (argc != 3) return UsageError(std::string(word) + " needs one billing code name");
      if (std::string_view(argv[2]).starts_with("--"))
        return UsageError("unknown option " + std::string(argv[2]));
      return {option.kind, argv[2], {}};
    }
    if (word.starts_with("--export")) return UsageError("--export takes =csv or =vcard");
    return UsageError("unknown option " + std::string(word));
  }
  return {};
}

std::string UsageText() {
  return "Usage: custaddr [BILLING-CODE-NAME [BILLING-NAME]]\n"
         "       custaddr --check BILLING-CODE-NAME\n"
         "       custaddr --export=csv BILLING-CODE-NAME\n"
         "       custaddr --export=vcard BILLING-CODE-NAME\n"
         "       custaddr --help | --version\n"
         "\n"
         "The customer address module of the billing system. It reads the data drive\n"
         "and the screen colours from the file DISKDRVE in the current folder.\n"
         "A billing code name on the command line opens its client files at once and\n"
         "goes to the look-up; a billing name after it is looked up straight away.\n"
         "The module needs a terminal; the options below work without one.\n"
         "\n"
         "Options:\n"
         "  --check NAME         check the four client files of billing code NAME,\n"
         "                       read-only; one line per inconsistency, then a summary.\n"
         "                       Exit status 0: consistent, 1: inconsistent,\n"
         "                       2: not readable\n"
         "  --export=csv NAME    write the live clients of NAME in name order to\n"
         "                       standard output as CSV (RFC 4180, UTF-8, a header row)\n"
         "  --export=vcard NAME  the same as vCards (RFC 6350, version 4.0, UTF-8)\n"
         "  --help               this text\n"
         "  --version            the version\n"
         "\n"
         "Settings (environment):\n"
         "  CUSTADDR_DRIVE_A .. CUSTADDR_DRIVE_Z\n"
         "                       the folder a drive letter stands for, e.g.\n"
         "                       CUSTADDR_DRIVE_B=/srv/billing\n"
         "                       (default: the current folder)\n"
         "  CUSTADDR_PROGRAMS    the folder holding ZENTRA, TARVOS and SUMVOX\n"
         "                       (default: the folder that holds custaddr)\n"
         "  CUSTADDR_PRINTER     a file the printouts are appended to, or |command to pipe\n"
         "                       each printout to, e.g. '|lp -d office'\n"
         "                       (default: PRINTER.TXT in the current folder)\n"
         "  CUSTADDR_PRINTER_ENCODING\n"
         "                       utf-8 (the default): the printout in UTF-8;\n"
         "                       cp437: the bytes as stored, for a printer that expects\n"
         "                       code page 437\n"
         "\n"
         "See custaddr(1).\n";
}

}  // namespace custaddr
