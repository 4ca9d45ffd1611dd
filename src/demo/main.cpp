// custaddr-demo: writes the demo billing code name DEMO into the current
// folder (drive B, as ./run's DISKDRVE names it), for a first look at the module.

#include <iostream>

#include "demo/demo_clients.h"
#include "files/drive_map.h"
#include "files/file_table.h"
#include "records/client_files.h"

int main() {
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
