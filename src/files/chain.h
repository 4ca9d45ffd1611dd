#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "files/file_table.h"

namespace custaddr {

// Where the sibling programs are looked for: the CUSTADDR_PROGRAMS folder when
// set, else the folder that holds this program.
struct ProgramFolders {
  std::optional<std::filesystem::path> programs;
  std::filesystem::path self;
};

// The executable of a sibling program (ZENTRA, TARVOS, SUMVOX), under its
// name in capitals or in lower case; error 53 when there is none.
std::filesystem::path FindSiblingProgram(const ProgramFolders& folders, std::string_view name);

// Finds the program (53 when missing), then closes every file. The caller ends
// the run; the program is started in place of this one once the terminal is restored.
std::filesystem::path ChainTo(FileTable& files, const ProgramFolders& folders, std::string_view name);

// Replaces this process with the program, in the same current folder. Returns
// only when the exec fails.
void ExecProgram(const std::filesystem::path& program);

}  // namespace custaddr
