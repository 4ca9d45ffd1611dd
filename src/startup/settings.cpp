#include "startup/settings.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "console/text.h"

namespace custaddr {

namespace {
constexpr const char* kDefaultPrinterFile = "PRINTER.TXT";

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path();
  return self.parent_path();
}
}  // namespace

Settings Settings::FromEnvironment() {
  Settings settings;
  settings.drives = DriveMap::FromEnvironment();
  if (const char* programs = std::getenv("CUSTADDR_PROGRAMS"); programs != nullptr && *programs != '\0') {
    settings.programFolders.programs = programs;
  }
  settings.programFolders.self = ProgramFolder();
  const char* printer = std::getenv("CUSTADDR_PRINTER");
  settings.printer = (printer != nullptr && *printer != '\0') ? printer : kDefaultPrinterFile;
  const char* encoding = std::getenv("CUSTADDR_PRINTER_ENCODING");
  settings.printerEncoding = ParsePrinterEncoding(encoding != nullptr ? encoding : "");
  return settings;
}

PrinterEncoding ParsePrinterEncoding(std::string_view value) {
  const std::string name = UpperCase(value);
  if (name.empty() || name == "UTF-8" || name == "UTF8") return PrinterEncoding::kUtf8;
  if (name == "CP437") return PrinterEncoding::kCp437;
  throw std::runtime_error("CUSTADDR_PRINTER_ENCODING must be utf-8 or cp437, not \"" + std::string(value) +
                           "\"");
}

std::unique_ptr<PrinterPort> Settings::MakePrinterPort() const {
  if (printer.starts_with('|')) return MakePipePrinterPort(printer.substr(1));
  return MakeFilePrinterPort(printer);
}

std::string UsageText() {
  return "Usage: custaddr [BILLING-CODE-NAME [BILLING-NAME]]\n"
         "       custaddr --help | --version\n"
         "\n"
         "The customer address module of the billing system. It reads the data drive\n"
         "and the screen colours from the file DISKDRVE in the current folder.\n"
         "A billing code name on the command line opens its client files at once.\n"
         "\n"
         "Settings (environment):\n"
         "  CUSTADDR_DRIVE_A .. CUSTADDR_DRIVE_Z  folder of a drive letter, e.g. "
         "CUSTADDR_DRIVE_B=/srv/billing\n"
         "                                        (a drive without a setting is the current folder)\n"
         "  CUSTADDR_PROGRAMS   folder holding ZENTRA, TARVOS and SUMVOX\n"
         "                      (default: the folder that holds custaddr)\n"
         "  CUSTADDR_PRINTER    file the printouts are appended to, or |command to pipe\n"
         "                      each printout to, e.g. '|lp -d office' (default: PRINTER.TXT)\n"
         "  CUSTADDR_PRINTER_ENCODING  utf-8: the printout in UTF-8 (the default);\n"
         "                      cp437: the bytes unchanged, for a printer that expects code page 437\n";
}

}  // namespace custaddr
