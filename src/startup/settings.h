#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/printer.h"
#include "files/chain.h"
#include "files/drive_map.h"

namespace custaddr {

// The machine's settings, from the environment:
//   CUSTADDR_DRIVE_A .. CUSTADDR_DRIVE_Z  the folder of a drive letter (default: the current folder)
//   CUSTADDR_PROGRAMS                     the folder of ZENTRA, TARVOS and SUMVOX
//                                         (default: this program's folder)
//   CUSTADDR_PRINTER                      a file to append to, or "|command" to pipe each printout to
//                                         (default: PRINTER.TXT in the current folder)
//   CUSTADDR_PRINTER_ENCODING             utf-8 (the default) or cp437, the bytes as stored
//   NO_COLOR                              set and not empty: the screen without colours
//   CUSTADDR_LOG                          a file each error of the module is appended to
//                                         (default: the system log alone)
struct Settings {
  DriveMap drives;
  ProgramFolders programFolders;
  std::string printer;
  PrinterEncoding printerEncoding = PrinterEncoding::kUtf8;
  bool colours = true;
  std::optional<std::filesystem::path> errorLogFile;

  // std::runtime_error when a setting holds a value it cannot take.
  static Settings FromEnvironment();
  std::unique_ptr<PrinterPort> MakePrinterPort() const;
};

// CUSTADDR_PRINTER_ENCODING's value, in any case; empty is UTF-8.
// std::runtime_error for any other value.
PrinterEncoding ParsePrinterEncoding(std::string_view value);

}  // namespace custaddr
