#include "startup/tool_options.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace custaddr {

namespace {

using Kind = ToolRequest::Kind;
using Words = std::span<const std::string_view>;

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kUsageLine = "Usage: custaddr [--] [BILLING-CODE-NAME [BILLING-NAME]]\n";

ToolRequest UsageError(std::string error) { return {Kind::kUsageError, {}, std::move(error), {}, {}, false}; }

std::string Unknown(std::string_view word) { return "unknown option " + std::string(word); }

// An option word and the request it makes.
struct OptionWord {
  std::string_view word;
  Kind kind;
};
// The options that take one billing code name.
constexpr OptionWord kNamedOptions[] = {
    {"--check", Kind::kCheck},
    {"--export=csv", Kind::kExportCsv},
    {"--export=vcard", Kind::kExportVcard},
};

// The options that take a billing code name and the file to import.
constexpr OptionWord kImportOptions[] = {
    {"--import=csv", Kind::kImportCsv},
    {"--import=vcard", Kind::kImportVcard},
};
constexpr std::string_view kDryRun = "--dry-run";
constexpr std::string_view kEncoding = "--encoding=";

const OptionWord* OptionOf(std::span<const OptionWord> options, std::string_view word) {
  for (const OptionWord& option : options) {
    if (word == option.word) return &option;
  }
  return nullptr;
}

bool IsImportOnly(std::string_view word) { return word == kDryRun || word.starts_with(kEncoding); }

// NAME and FILE after the import option, with --dry-run and --encoding= among
// them before "--" and in `leading`, the options seen before the import
// option; FILE "-" is standard input.
ToolRequest ParseImport(const OptionWord& option, Words leading, Words words, bool optionsEnded) {
  ToolRequest request{option.kind, {}, {}, {}, {}, false};
  std::vector<std::string_view> names;
  const auto take = [&](std::string_view word, bool ended) -> std::optional<ToolRequest> {
    if (ended) {
      names.push_back(word);
    } else if (word == kDryRun) {
      request.dryRun = true;
    } else if (word.starts_with(kEncoding)) {
      if (word.size() == kEncoding.size()) return UsageError("--encoding= needs the name of a character set");
      request.encoding = std::string(word.substr(kEncoding.size()));
    } else if (word.starts_with('-') && word != "-") {
      return UsageError(Unknown(word));
    } else {
      names.push_back(word);
    }
    return std::nullopt;
  };
  for (const std::string_view word : leading) {
    if (auto error = take(word, false)) return *error;
  }
  for (const std::string_view word : words) {
    if (!optionsEnded && word == kEndOfOptions) {
      optionsEnded = true;
      continue;
    }
    if (auto error = take(word, optionsEnded)) return *error;
  }
  if (names.size() != 2)
    return UsageError(std::string(option.word) + " needs a billing code name and a file");
  request.billingCodeName = std::string(names[0]);
  request.importFile = std::string(names[1]);
  return request;
}

bool StandsAlone(std::string_view word) { return word == "--help" || word == "-h" || word == "--version"; }

bool IsOptionWord(std::string_view word) {
  return StandsAlone(word) || IsImportOnly(word) || OptionOf(kNamedOptions, word) != nullptr ||
         OptionOf(kImportOptions, word) != nullptr;
}

// The billing code name after --check or --export.
ToolRequest ParseNamed(const OptionWord& option, Words names, bool optionsEnded) {
  if (!optionsEnded && !names.empty() && names.front() == kEndOfOptions) {
    names = names.subspan(1);
    optionsEnded = true;
  } else if (!optionsEnded && !names.empty() && names.front().starts_with('-')) {
    return UsageError(Unknown(names.front()));
  }
  // An option after the name is told as the module's tail tells it.
  for (const std::string_view word : names.subspan(std::min<std::size_t>(1, names.size()))) {
    if (optionsEnded || word == kEndOfOptions) break;
    if (!word.starts_with('-') || word == "-") continue;
    return UsageError(IsOptionWord(word) ? "an option comes first: " + std::string(word) : Unknown(word));
  }
  if (names.size() != 1) return UsageError(std::string(option.word) + " needs one billing code name");
  return {option.kind, std::string(names.front()), {}, {}, {}, false};
}

// The module's command tail: no option may follow its words before "--".
ToolRequest ParseTail(Words words, bool optionsEnded) {
  ToolRequest request;
  for (const std::string_view word : words) {
    if (!optionsEnded && word == kEndOfOptions) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && word.starts_with('-')) {
      return UsageError(IsOptionWord(word) ? "an option comes first: " + std::string(word) : Unknown(word));
    }
    request.tailWords.emplace_back(word);
  }
  return request;
}

// An option word that is none of ours, with the help a near miss deserves.
ToolRequest NotAnOption(std::string_view word) {
  if (word.starts_with("--export")) return UsageError("--export takes =csv or =vcard");
  if (word.starts_with("--import")) return UsageError("--import takes =csv or =vcard");
  return UsageError(Unknown(word));
}

}  // namespace

ToolRequest ParseToolOptions(int argc, const char* const* argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  // The options, in any order, up to the first operand or "--".
  const OptionWord* command = nullptr;
  std::vector<std::string_view> importOnly;
  bool optionsEnded = false;
  std::size_t first = 0;
  for (; first < words.size(); ++first) {
    const std::string_view word = words[first];
    if (word == kEndOfOptions) {
      optionsEnded = true;
      ++first;
      break;
    }
    if (!word.starts_with('-') || word == "-") break;
    if (StandsAlone(word)) {
      if (words.size() != 1) {
        return UsageError(std::string(word) + (first == 0 ? " takes nothing after it" : " stands alone"));
      }
      return {word == "--version" ? Kind::kVersion : Kind::kHelp, {}, {}, {}, {}, false};
    }
    if (IsImportOnly(word)) {
      importOnly.push_back(word);
      continue;
    }
    const OptionWord* option = OptionOf(kNamedOptions, word);
    if (option == nullptr) option = OptionOf(kImportOptions, word);
    if (option == nullptr) return NotAnOption(word);
    if (command != nullptr) {
      return UsageError("one of --check, --export and --import at a time: " + std::string(command->word) +
                        " and " + std::string(word));
    }
    command = option;
  }
  const Words operands = Words(words).subspan(first);
  const bool import = command != nullptr && OptionOf(kImportOptions, command->word) != nullptr;
  if (!importOnly.empty() && !import)
    return UsageError(std::string(importOnly.front()) + " goes with --import");
  if (command == nullptr) return ParseTail(operands, optionsEnded);
  if (import) return ParseImport(*command, importOnly, operands, optionsEnded);
  return ParseNamed(*command, operands, optionsEnded);
}

std::string UsageErrorText(std::string_view error) {
  return "custaddr: " + std::string(error) + "\n" + std::string(kUsageLine) +
         "Try 'custaddr --help' for the options and the settings.\n";
}

std::string UsageText() {
  return std::string(kUsageLine) +
         "       custaddr --check BILLING-CODE-NAME\n"
         "       custaddr --export=csv BILLING-CODE-NAME\n"
         "       custaddr --export=vcard BILLING-CODE-NAME\n"
         "       custaddr --import=csv [--dry-run] [--encoding=NAME] BILLING-CODE-NAME FILE\n"
         "       custaddr --import=vcard [--dry-run] [--encoding=NAME] BILLING-CODE-NAME FILE\n"
         "       custaddr --help | -h | --version\n"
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
         "  --import=csv NAME FILE\n"
         "                       add the clients of a CSV file (the export's columns\n"
         "                       by name, or the CSV of Google Contacts, Outlook,\n"
         "                       Thunderbird or Evolution; comma, semicolon or tab\n"
         "                       separated) to NAME,\n"
         "                       making its client files if it has none; FILE - is\n"
         "                       standard input. Every refusal, stand-in and cut goes\n"
         "                       to standard error with its row, then a summary.\n"
         "                       Exit status 0: all imported, 1: some refused or no\n"
         "                       room for them (the rest imported), 2: nothing done\n"
         "  --import=vcard NAME FILE\n"
         "                       the same from vCards (2.1, 3.0, 4.0)\n"
         "  --dry-run            with --import, before or after it: report what the\n"
         "                       import would do and write nothing\n"
         "  --encoding=NAME      with --import: read FILE in the character set NAME\n"
         "                       (as iconv -l names them, e.g. ISO-8859-15); without\n"
         "                       it UTF-8, UTF-16 after a byte-order mark, or\n"
         "                       Windows-1252 when the file is not UTF-8\n"
         "  -h, --help           this text\n"
         "  --version            the version\n"
         "  --                   the end of the options: the words after it are the\n"
         "                       billing code name and the billing name, even when\n"
         "                       they begin with -\n"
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
         "  NO_COLOR             when set and not empty: no colours on the screen, only\n"
         "                       bright, blinking and inverse text, whatever DISKDRVE says\n"
         "  CUSTADDR_LOG         a file each error the module shows is appended to, with\n"
         "                       its cause (the system log gets it too)\n"
         "\n"
         "See custaddr(1).\n";
}

}  // namespace custaddr
