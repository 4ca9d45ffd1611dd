#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/pty_session.h"
#include "support/harness.h"

namespace custaddr::e2e {

// A temporary folder to run the built program in: the current folder (every
// drive), a "programs" folder of stand-in sibling programs and a printer file.
class ModuleFolder {
 public:
  ModuleFolder() { std::filesystem::create_directories(Programs()); }

  std::filesystem::path Programs() const { return temp.path() / "programs"; }
  // Where the printouts go unless `printer` names another setting.
  std::filesystem::path PrinterFile() const { return temp.path() / "printer.out"; }

  // A sibling program that notes its name and current folder, then ends.
  void AddStandIn(std::string_view name) const {
    const std::filesystem::path program = Programs() / name;
    const std::filesystem::path marker = Programs() / (std::string(name) + ".ran");
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n%s\\n' '" << name << "' \"$(pwd -P)\" > '"
                           << marker.string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }

  // The demo billing code name DEMO as ./run prepares it, written by the
  // built custaddr-demo; false when it failed.
  bool PrepareDemo() const {
    temp.Write("DISKDRVE", "B\r\n15\r\n1\r\n");
    temp.Write("DEMO.TOT", "");
    temp.Write("DEMO0.CDE", "");
    const std::string command = "cd '" + temp.path().string() + "' && '" + CUSTADDR_DEMO_BINARY + "'";
    return std::system(command.c_str()) == 0;
  }

  // What the stand-in noted ("NAME\nfolder\n"), or nullopt when it never ran.
  std::optional<std::string> Marker(std::string_view name) const {
    std::ifstream in(Programs() / (std::string(name) + ".ran"));
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string MarkerOfThisFolder(std::string_view name) const {
    return std::string(name) + "\n" + std::filesystem::canonical(temp.path()).string() + "\n";
  }

  std::unique_ptr<PtySession> Start(std::vector<std::string> arguments = {}, int rows = 25,
                                    int columns = 80) const {
    SessionOptions options;
    options.program = CUSTADDR_BINARY;
    options.folder = temp.path();
    options.environment = {{"TERM", term},
                           {"HOME", temp.path().string()},
                           {"CUSTADDR_PROGRAMS", Programs().string()},
                           {"CUSTADDR_PRINTER", printer.empty() ? PrinterFile().string() : printer}};
    for (const auto& setting : environment) {
      const auto same = std::find_if(options.environment.begin(), options.environment.end(),
                                     [&](const auto& given) { return given.first == setting.first; });
      if (same == options.environment.end()) {
        options.environment.push_back(setting);
      } else {
        *same = setting;
      }
    }
    options.arguments = std::move(arguments);
    options.rows = rows;
    options.columns = columns;
    options.latin1 = latin1;
    return std::make_unique<PtySession>(options);
  }

  test::TempFolder temp;
  std::string printer;  // CUSTADDR_PRINTER, when not the printer file
  std::string term = "xterm-256color";
  // Settings of the environment added to the ones above, or replacing them.
  std::vector<std::pair<std::string, std::string>> environment;
  bool latin1 = false;  // the terminal's set is ISO-8859-1, not UTF-8
};

}  // namespace custaddr::e2e
