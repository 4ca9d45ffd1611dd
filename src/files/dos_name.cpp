#include "files/dos_name.h"

#include <algorithm>

#include "text/cp437.h"
#include "text/dos_error.h"
#include "text/text.h"

namespace custaddr {

namespace {

[[noreturn]] void RefuseName(std::string_view dosName) {
  throw DosError(dos_error::kBadFileName, std::string(dosName) + ": not a name DOS takes");
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Bytes of the upper half pass unchanged: DOS kept national letters in names.
bool IsNameCharacter(char c, bool allowWildcards) {
  const auto code = static_cast<unsigned char>(c);
  if (code < 32 || code == 127) return false;
  if (c == '*' || c == '?') return allowWildcards;
  constexpr std::string_view kRefused = " \"+,./:;<=>[\\]|";
  return kRefused.find(c) == std::string_view::npos;
}

bool IsNamePart(std::string_view part, bool allowWildcards) {
  return std::all_of(part.begin(), part.end(), [&](char c) { return IsNameCharacter(c, allowWildcards); });
}

}  // namespace

std::string DosFileName::Cp437Name() const {
  if (extension.empty()) return UpperCase(name);
  return UpperCase(name) + "." + UpperCase(extension);
}

std::string DosFileName::HostName() const { return Cp437ToUtf8(Cp437Name()); }

DosFileName ParseDosFileName(std::string_view dosName) {
  const DosNameParts parts = SplitDosName(dosName, false);
  if (parts.name.empty())
    throw DosError(dos_error::kBadFileName, std::string(dosName) + ": no name before the extension");
  DosFileName parsed;
  parsed.drive = parts.drive;
  parsed.name = std::string(parts.name.substr(0, kDosNameWidth));
  parsed.extension = std::string(parts.extension.substr(0, kDosExtensionWidth));
  return parsed;
}

DosNameParts SplitDosName(std::string_view dosName, bool allowWildcards) {
  DosNameParts parts;
  std::string_view rest = dosName;
  const auto colon = dosName.find(':');
  if (colon != std::string_view::npos) {
    if (colon != 1 || !IsAsciiLetter(dosName[0])) RefuseName(dosName);
    parts.drive = UpperCase(dosName.substr(0, 1)).front();
    rest = dosName.substr(2);
  }
  const auto dot = rest.find('.');
  parts.name = rest.substr(0, dot);
  if (dot != std::string_view::npos) parts.extension = rest.substr(dot + 1);
  if (!IsNamePart(parts.name, allowWildcards) || !IsNamePart(parts.extension, allowWildcards)) {
    RefuseName(dosName);
  }
  return parts;
}

std::string HostNameAsCp437(std::string_view hostName) {
  return Utf8ToCp437(hostName).value_or(std::string(hostName));
}

std::optional<DosFileName> HostNameAsDosName(std::string_view hostName) {
  const std::string cp437 = HostNameAsCp437(hostName);
  const std::string_view text = cp437;
  const auto dot = text.find('.');
  const std::string_view name = text.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (name.empty() || name.size() > kDosNameWidth) return std::nullopt;
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > kDosExtensionWidth)) {
    return std::nullopt;
  }
  if (!IsNamePart(name, false) || !IsNamePart(extension, false)) return std::nullopt;
  DosFileName parsed;
  parsed.name = UpperCase(name);
  parsed.extension = UpperCase(extension);
  return parsed;
}

}  // namespace custaddr
