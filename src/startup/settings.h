#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "console/printer.h"
#include "files/chain.h"
#include "files/drive_map.h"

namespace custaddr {

// The machine's settings, from the environment:
//   CUSTADDR_DRIVE_A .. CUSTADDR_DRIVE_Z  the folder of a drive letter (default: the current folder)
//   CUSTADDR_PROGRAMS                     the folder of ZENTRA, TARVOS and SUMVOX (default: this program's
//   folder) CUSTADDR_PRINTER                      a file to append to, or "|command" to pipe each printout to
//                                         (default: PRINTER.TXT in the current folder)
struct Settings {
  DriveMap drives;
  ProgramFolders programFolders;
  std::string printer;

  static Settings FromEnvironment();
  std::unique_ptr<PrinterPort> MakePrinterPort() const;
};

}  // namespace custaddr
