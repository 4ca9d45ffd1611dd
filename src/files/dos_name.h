#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace custaddr {

// DOS kept 8 characters of a file name and 3 of its extension.
inline constexpr std::size_t kDosNameWidth = 8;
inline constexpr std::size_t kDosExtensionWidth = 3;

// A DOS file name split into its parts, after the DOS rules: the name cut to
// 8 characters, the extension to 3. The parts hold CP437 bytes, one a character.
struct DosFileName {
  char drive = 0;  // 'A'..'Z', or 0 when the name has no drive (the current folder)
  std::string name;
  std::string extension;
  // NAME.EXT in capitals, in the host's UTF-8, as a new file is created.
  std::string HostName() const;
  // NAME.EXT in capitals as CP437 bytes, the form DOS gave the file.
  std::string Cp437Name() const;
};

// Splits and checks a name such as "B:SMITH.KEY" or "DISKDRVE". A bad drive
// designation or a character DOS refuses in a name fails with error 64.
DosFileName ParseDosFileName(std::string_view dosName);

// The parts of a DOS name or listing pattern as written, before any cutting.
struct DosNameParts {
  char drive = 0;
  std::string_view name;
  std::string_view extension;
};

// Checks the drive designation and the characters DOS accepts in a name
// (with `*` and `?` when the name is a pattern); error 64 otherwise.
DosNameParts SplitDosName(std::string_view dosName, bool allowWildcards);

// A host file name as CP437: its characters when it is UTF-8 that CP437 can
// show, else its bytes as they are (a name written by DOS-era tools).
std::string HostNameAsCp437(std::string_view hostName);

// A host file name that DOS could show as it is (1-8 name characters, at most
// 3 in the extension), in capitals; none for any other name.
std::optional<DosFileName> HostNameAsDosName(std::string_view hostName);

}  // namespace custaddr
