#include "files/chain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/error_number.h"
#include "support/harness.h"
#include "text/dos_error.h"

namespace custaddr {
namespace {

namespace fs = std::filesystem;
using test::ErrorNumberOf;

enum class Where { kPrograms, kSelf };

class ChainTest : public ::testing::Test {
 protected:
  fs::path Folder(Where where) const { return where == Where::kPrograms ? programs.path() : self.path(); }

  void Place(Where where, std::string_view name, bool executable = true) const {
    const fs::path path = Folder(where) / name;
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  }

  test::TempFolder programs;
  test::TempFolder self;
};

TEST_F(ChainTest, FindsTheProgramInCapitalsOrLowerCase) {
  struct Case {
    std::string_view label;
    bool programsSet;
    Where placedIn;
    std::string_view placedAs;
    std::string_view asked;
  };
  const Case kCases[] = {
      {"setting, capitals", true, Where::kPrograms, "ZENTRA", "ZENTRA"},
      {"setting, lower case", true, Where::kPrograms, "tarvos", "TARVOS"},
      {"own folder", false, Where::kSelf, "SUMVOX", "SUMVOX"},
      {"own folder, lower case", false, Where::kSelf, "zentra", "ZENTRA"},
      {"asked in lower case", true, Where::kPrograms, "ZENTRA", "zentra"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.label));
    Place(c.placedIn, c.placedAs);
    const ProgramFolders folders{c.programsSet ? std::optional(programs.path()) : std::nullopt, self.path()};
    EXPECT_EQ(FindSiblingProgram(folders, c.asked), Folder(c.placedIn) / c.placedAs);
    fs::remove(Folder(c.placedIn) / c.placedAs);
  }
}

// The setting names the one folder looked in; the program's own folder is
// only the default.
TEST_F(ChainTest, AProgramThatCannotBeStartedIs53) {
  Place(Where::kSelf, "ZENTRA");
  Place(Where::kPrograms, "TARVOS", false);
  fs::create_directory(programs.path() / "ZENTRA");
  const ProgramFolders folders{programs.path(), self.path()};
  for (const std::string_view name : {"ZENTRA", "TARVOS", "SUMVOX", "", "../ZENTRA"}) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(ErrorNumberOf([&] { FindSiblingProgram(folders, name); }), dos_error::kFileNotFound);
  }
  const ProgramFolders unset{std::nullopt, programs.path()};
  EXPECT_EQ(ErrorNumberOf([&] { FindSiblingProgram(unset, "TARVOS"); }), dos_error::kFileNotFound);
}

// The error log shows the cause: where the program was looked for.
TEST_F(ChainTest, AMissingProgramNamesTheFolderLookedIn) {
  const struct {
    std::optional<fs::path> setting;
    std::string cause;
  } kCases[] = {
      {programs.path(),
       "SUMVOX: no program SUMVOX or sumvox in " + programs.path().string() + " (CUSTADDR_PROGRAMS)"},
      {std::nullopt, "SUMVOX: no program SUMVOX or sumvox in " + self.path().string()},
  };
  for (const auto& c : kCases) {
    try {
      FindSiblingProgram({c.setting, self.path()}, "SUMVOX");
      ADD_FAILURE() << "found";
    } catch (const DosError& error) {
      EXPECT_EQ(error.Cause(), c.cause);
    }
  }
}

TEST_F(ChainTest, ChainToClosesEveryFileOnlyWhenTheProgramIsThere) {
  DriveMap drives;
  drives.SetFolder(0, self.path());
  FileTable files(drives);
  files.OpenRecordFile(1, "SMITH.ADD", 128);
  files.OpenRecordFile(2, "SMITH.KEY", 57);
  const ProgramFolders folders{programs.path(), self.path()};

  EXPECT_EQ(ErrorNumberOf([&] { ChainTo(files, folders, "ZENTRA"); }), dos_error::kFileNotFound);
  EXPECT_TRUE(files.IsOpen(1));
  EXPECT_TRUE(files.IsOpen(2));

  Place(Where::kPrograms, "ZENTRA");
  EXPECT_EQ(ChainTo(files, folders, "ZENTRA"), programs.path() / "ZENTRA");
  EXPECT_FALSE(files.IsOpen(1));
  EXPECT_FALSE(files.IsOpen(2));
}

}  // namespace
}  // namespace custaddr
