// custaddr-demo: writes the demo billing code name DEMO into the current
// folder (drive B, as ./run's DISKDRVE names it), for a first look at the module.

#include <iostream>
#include <string_view>

#include "demo/demo_clients.h"
#include "files/drive_map.h"
#include "files/file_table.h"
#include "records/client_files.h"

namespace {

constexpr const char* kUsage =
    "Usage: custaddr-demo\n"
    "\n"
    "Writes the demo billing code name DEMO, a dozen fictional clients, into the\n"
    "folder of drive B (the current folder unless CUSTADDR_DRIVE_B names another),\n"
    "as ./run does; writes nothing when DEMO has client files.\n";

}  // namespace

int main(int argc, char** argv) {
  // Any word at all is a question, never a cue to write files.
  if (argc > 1) {
    const std::string_view word = argv[1];
    const bool help = argc == 2 && (word == "--help" || word == "-h");
    (help ? std::cout : std::cerr) << (help ? "" : "custaddr-demo takes no arguments\n") << kUsage;
    return help ? 0 : 2;
  }
  try {
    const custaddr::DriveMap drives = custaddr::DriveMap::FromEnvironment();
    custaddr::FileTable files(drives);
    custaddr::ClientFiles clientFiles(files);
    if (!custaddr::WriteDemoClients(clientFiles))
      std::cerr << "custaddr-demo: DEMO already has client files; nothing written\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "custaddr-demo: " << error.what() << "\n";
    return 1;
  }
}
