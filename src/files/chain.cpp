#include "files/chain.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "files/dos_name.h"
#include "text/dos_error.h"
#include "text/text.h"

namespace custaddr {

namespace fs = std::filesystem;

namespace {

bool IsExecutableFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

fs::path FindSiblingProgram(const ProgramFolders& folders, std::string_view name) {
  const std::string text(name);
  if (text.empty() || text.find('/') != std::string::npos) throw DosError(dos_error::kFileNotFound, text);
  const fs::path& folder = folders.programs ? *folders.programs : folders.self;
  // Installed from DOS disks, the programs may carry their names in either case.
  for (const std::string& candidate : {UpperCase(name), LowerCase(name)}) {
    const fs::path path = folder / candidate;
    if (IsExecutableFile(path)) return path;
  }
  // The error log tells the administrator where to put the program.
  throw DosError(dos_error::kFileNotFound, text + ": no program " + UpperCase(name) + " or " +
                                               LowerCase(name) + " in " + folder.string() +
                                               (folders.programs ? " (CUSTADDR_PROGRAMS)" : ""));
}

fs::path ChainTo(FileTable& files, const ProgramFolders& folders, std::string_view name) {
  fs::path program = FindSiblingProgram(folders, name);
  files.CloseAll();
  return program;
}

void ExecProgram(const fs::path& program) {
  std::string path = program.string();
  char* const argv[] = {path.data(), nullptr};
  ::execv(path.c_str(), argv);
}

}  // namespace custaddr
