#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/drive_map.h"

namespace custaddr {

// The parts of a DOS name or listing pattern as written, before any cutting.
struct DosNameParts {
  char drive = 0;
  std::string_view name;
  std::string_view extension;
};

// Checks the drive designation and the characters DOS accepts in a name
// (with `*` and `?` when the name is a pattern); error 64 otherwise.
DosNameParts SplitDosName(std::string_view dosName, bool allowWildcards);

// A host file name that DOS could show as it is (1-8 name characters, at most
// 3 in the extension), in capitals; none for any other name.
std::optional<DosFileName> HostNameAsDosName(std::string_view hostName);

std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace custaddr
