#include "startup/file_listing.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "files/disk.h"
#include "files/dos_name.h"
#include "text/dos_error.h"
#include "text/text.h"

namespace custaddr {

namespace fs = std::filesystem;

namespace {

constexpr int kListingColumnWidth = 18;

// A pattern part in the blank-padded form DOS matched against: a "*" turns
// every later position into "?", so anything written after it is ignored, and
// a "?" also matches the blanks after a shorter name.
std::string ExpandWildcards(std::string_view part, std::size_t width) {
  std::string expanded;
  for (const char c : UpperCase(part)) {
    if (expanded.size() == width) break;
    if (c == '*') {
      expanded.resize(width, '?');
      break;
    }
    expanded += c;
  }
  expanded.resize(width, ' ');
  return expanded;
}

struct ListingPattern {
  char drive = 0;
  std::string name;
  std::string extension;
};

ListingPattern ParseListingPattern(std::string_view pattern) {
  const DosNameParts parts = SplitDosName(pattern, true);
  // A drive alone lists all of it, as an empty FILES pattern did.
  const bool whole =
      parts.name.empty() && parts.extension.empty() && pattern.find('.') == std::string_view::npos;
  ListingPattern parsed;
  parsed.drive = parts.drive;
  parsed.name = ExpandWildcards(whole ? "*" : parts.name, kDosNameWidth);
  parsed.extension = ExpandWildcards(whole ? "*" : parts.extension, kDosExtensionWidth);
  return parsed;
}

bool MatchesPart(const std::string& pattern, std::string text) {
  text.resize(pattern.size(), ' ');
  return std::equal(pattern.begin(), pattern.end(), text.begin(),
                    [](char p, char t) { return p == '?' || p == t; });
}

struct ListedName {
  DosFileName name;
  bool directory = false;
};

std::vector<ListedName> MatchingNames(const fs::path& folder, const ListingPattern& pattern) {
  std::vector<ListedName> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const auto dosName = HostNameAsDosName(it->path().filename().string());
    if (!dosName) continue;
    if (!MatchesPart(pattern.name, dosName->name) || !MatchesPart(pattern.extension, dosName->extension))
      continue;
    std::error_code ignored;
    names.push_back(ListedName{*dosName, it->is_directory(ignored)});
  }
  if (error) throw DosError::FromErrno(error.value(), folder.string());
  std::sort(names.begin(), names.end(), [](const ListedName& a, const ListedName& b) {
    return std::tie(a.name.name, a.name.extension) < std::tie(b.name.name, b.name.extension);
  });
  return names;
}

std::string ListingColumn(const ListedName& listed) {
  std::string column = listed.name.name;
  column.resize(kDosNameWidth, ' ');
  column += '.';
  column += listed.name.extension;
  column.resize(kDosNameWidth + 1 + kDosExtensionWidth, ' ');
  column += listed.directory ? "<DIR> " : "      ";
  return column;
}

double FreeBytes(const fs::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) ThrowErrno(folder.string());
  return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
}

}  // namespace

void ListFiles(Screen& screen, const DriveMap& drives, std::string_view pattern) {
  const ListingPattern parsed = ParseListingPattern(pattern);
  const fs::path folder = drives.Folder(parsed.drive);
  const std::vector<ListedName> names = MatchingNames(folder, parsed);
  if (names.empty()) throw DosError(dos_error::kFileNotFound, std::string(pattern));
  const double freeBytes = FreeBytes(folder);

  screen.PrintNewLine();
  for (const ListedName& listed : names) {
    if (screen.CursorColumn() + kListingColumnWidth - 1 > Screen::kColumns) screen.PrintNewLine();
    screen.PrintText(ListingColumn(listed));
  }
  screen.PrintNewLine();
  screen.PrintNumber(freeBytes);
  screen.PrintText("Bytes free");
  screen.PrintNewLine();
}

}  // namespace custaddr
