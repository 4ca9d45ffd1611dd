// custaddr-demo: writes the demo billing code name DEMO into the current
// folder (drive B, as ./run's DISKDRVE names it), for a first look at the module.

#include <iostream>

#include "console/console.h"
#include "console/printer.h"
#include "demo/demo_clients.h"
#include "files/chain.h"
#include "files/drive_map.h"
#include "files/file_table.h"
#include "run/module.h"

namespace {

// Nothing is shown and no key is read while the files are written.
class NoDisplay : public custaddr::Display {
 public:
  void Show(const custaddr::Screen&) override {}
};

}  // namespace

int main() {
  try {
    const custaddr::DriveMap drives = custaddr::DriveMap::FromEnvironment();
    custaddr::FileTable files(drives);
    NoDisplay display;
    custaddr::ScriptedKeys noKeys;
    custaddr::Console console(display, noKeys);
    custaddr::CapturePrinterPort printerPort;
    custaddr::Printer printer(printerPort);
    custaddr::Module module(console, printer, files, {});
    if (!custaddr::WriteDemoClients(module))
      std::cerr << "custaddr-demo: DEMO already has client files; nothing written\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "custaddr-demo: " << error.what() << "\n";
    return 1;
  }
}
