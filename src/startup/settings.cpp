#include "startup/settings.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "text/text.h"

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
  // The common convention of terminal programs (no-color.org): any value but the empty one.
  const char* noColour = std::getenv("NO_COLOR");
  settings.colours = noColour == nullptr || *noColour == '\0';
  if (const char* log = std::getenv("CUSTADDR_LOG"); log != nullptr && *log != '\0')
    settings.errorLogFile = log;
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

}  // namespace custaddr
