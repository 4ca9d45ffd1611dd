#include "files/dos_name.h"

#include <algorithm>

#include "console/dos_error.h"

namespace custaddr {

namespace {

constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtensionWidth = 3;

[[noreturn]] void RefuseName(std::string_view dosName) {
  throw DosError(dos_error::kBadFileName, std::string(dosName));
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

DosNameParts SplitDosName(std::string_view dosName, bool allowWildcards) {
  DosNameParts parts;
  std::string_view rest = dosName;
  const auto colon = dosName.find(':');
  if (colon != std::string_view::npos) {
    if (colon != 1 || !IsAsciiLetter(dosName[0])) RefuseName(dosName);
    parts.drive = UpperChar(dosName[0]);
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

std::optional<DosFileName> HostNameAsDosName(std::string_view hostName) {
  const auto dot = hostName.find('.');
  const std::string_view name = hostName.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : hostName.substr(dot + 1);
  if (name.empty() || name.size() > kNameWidth) return std::nullopt;
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > kExtensionWidth)) {
    return std::nullopt;
  }
  if (!IsNamePart(name, false) || !IsNamePart(extension, false)) return std::nullopt;
  DosFileName parsed;
  parsed.name = AsciiUpper(name);
  parsed.extension = AsciiUpper(extension);
  return parsed;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperChar);
  return upper;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerChar);
  return lower;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperChar(x) == UpperChar(y); });
}

}  // namespace custaddr
