#include "startup/file_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "support/error_number.h"
#include "support/harness.h"
#include "text/dos_error.h"

namespace custaddr {
namespace {

namespace fs = std::filesystem;
using test::ErrorNumberOf;

class FileListingTest : public ::testing::Test {
 protected:
  FileListingTest() { drives.SetFolder('B', data.path()); }

  std::string Line(int row) const {
    std::string text = screen.Row(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  // The listed names of one listing row as NAME.EXT, separated by blanks.
  std::string ListedNames(int row) const {
    std::istringstream columns(screen.Row(row));
    std::string names;
    std::string name;
    std::string extension;
    while (columns >> name >> extension) names += (names.empty() ? "" : " ") + name + extension;
    return names;
  }

  test::TempFolder data;
  DriveMap drives;
  Screen screen;
};

TEST_F(FileListingTest, ListFilesPrintsEighteenCharacterColumnsThenTheFreeBytes) {
  for (const char* name :
       {"SMITH.ADD", "jones.add", "A.ADD", "LONGNAME.ADD", "SMITH.KEY", "toolongname.add"}) {
    data.Write(name, "");
  }
  fs::create_directory(data.path() / "SUB.ADD");
  screen.MoveCursor(1, 20);

  ListFiles(screen, drives, "B:*.ADD");

  EXPECT_EQ(Line(1), "");
  EXPECT_EQ(Line(2), "A       .ADD      JONES   .ADD      LONGNAME.ADD      SMITH   .ADD");
  EXPECT_EQ(Line(3), "SUB     .ADD<DIR>");
  EXPECT_EQ(screen.TextAt(3, 13, 6), "<DIR> ");
  EXPECT_TRUE(std::regex_match(Line(4), std::regex(" [0-9]+ Bytes free"))) << Line(4);
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// Names beyond ASCII show in CP437 whether the host holds them in UTF-8 or
// in the CP437 bytes of DOS-era tools; their width counts characters.
TEST_F(FileListingTest, ListFilesShowsNamesBeyondAsciiInCp437) {
  data.Write(
      "\xC3\x84"
      "BC.ADD",
      "");
  data.Write(
      "\x99"
      "L.ADD",
      "");
  data.Write("\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84.ADD", "");
  ListFiles(screen, drives, "B:*.ADD");
  EXPECT_EQ(Line(2),
            "\x8E"
            "BC     .ADD      \x8E\x8E\x8E\x8E\x8E\x8E\x8E\x8E.ADD      \x99"
            "L      .ADD");
}

// Patterns match as DOS matched them against blank-padded 8.3 names.
TEST_F(FileListingTest, ListFilesMatchesWildcardsAsDosDid) {
  for (const char* name : {"SMITH.ADD", "smithy.add", "SMIT.KEY", "NOEXT", "AB.C"}) data.Write(name, "");
  struct Case {
    std::string_view pattern;
    std::string_view names;
  };
  const Case kCases[] = {
      {"B:SMITH?.ADD", "SMITH.ADD SMITHY.ADD"},
      {"B:SM*X.ADD", "SMITH.ADD SMITHY.ADD"},
      {"B:*.A?D", "SMITH.ADD SMITHY.ADD"},
      {"B:????.*", "AB.C SMIT.KEY"},
      {"b:smit.key", "SMIT.KEY"},
      {"B:SMITHY.ADDX", "SMITHY.ADD"},
      {"B:*", "NOEXT."},
      {"B:*.*", "AB.C NOEXT. SMIT.KEY SMITH.ADD"},
      {"B:", "AB.C NOEXT. SMIT.KEY SMITH.ADD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern));
    screen.ClearScreen();
    ListFiles(screen, drives, c.pattern);
    EXPECT_EQ(ListedNames(2), c.names);
  }
}

TEST_F(FileListingTest, ListFilesRefusesEmptyListingsBadPatternsAndMissingDrives) {
  data.Write("SMITH.ADD", "");
  drives.SetFolder('C', data.path() / "missing");
  struct Case {
    std::string_view pattern;
    int error;
  };
  const Case kCases[] = {
      {"B:*.KEY", dos_error::kFileNotFound}, {"B:../*.*", dos_error::kBadFileName},
      {"B:A\\*.*", dos_error::kBadFileName}, {"1:*.*", dos_error::kBadFileName},
      {"C:*.*", dos_error::kDiskNotReady},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern));
    EXPECT_EQ(ErrorNumberOf([&] { ListFiles(screen, drives, c.pattern); }), c.error);
    EXPECT_EQ(screen, Screen());
  }
}

}  // namespace
}  // namespace custaddr
