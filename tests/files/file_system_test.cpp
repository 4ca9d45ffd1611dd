#include "files/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/error_number.h"
#include "support/harness.h"
#include "text/dos_error.h"

namespace custaddr {
namespace {

namespace fs = std::filesystem;
using test::ErrorNumberOf;

class FileSystemTest : public ::testing::Test {
 protected:
  FileSystemTest() { drives.SetFolder('B', data.path()); }

  test::TempFolder data;
  DriveMap drives;
  FileTable files{drives};
};

TEST_F(FileSystemTest, DeleteFileFindsTheNameInAnyCase) {
  data.Write("Smith.Key", "k");
  fs::create_directory(data.path() / "SUB");
  DeleteFile(files, "B:SMITH.KEY");
  EXPECT_FALSE(data.Exists("Smith.Key"));
  EXPECT_EQ(ErrorNumberOf([&] { DeleteFile(files, "B:SMITH.KEY"); }), dos_error::kFileNotFound);
  EXPECT_EQ(ErrorNumberOf([&] { DeleteFile(files, "B:SUB"); }), dos_error::kFileNotFound);
  EXPECT_EQ(ErrorNumberOf([&] { DeleteFile(files, "B:A/B"); }), dos_error::kBadFileName);
}

TEST_F(FileSystemTest, RenameFileGivesTheNewNameInCapitals) {
  data.Write("smith.key", "old key");
  RenameFile(files, "B:SMITH.KEY", "b:ababab");
  EXPECT_FALSE(data.Exists("smith.key"));
  EXPECT_EQ(data.Read("ABABAB"), "old key");
}

TEST_F(FileSystemTest, RenameFileRefusesAMissingSourceAndAnExistingTarget) {
  data.Write("TMPFLE", "new");
  data.Write("smith.key", "old");
  struct Case {
    std::string_view oldName;
    std::string_view newName;
    int error;
  };
  const Case kCases[] = {
      {"B:NONE.KEY", "B:OTHER.KEY", dos_error::kFileNotFound},
      {"B:TMPFLE", "B:SMITH.KEY", dos_error::kFileAlreadyExists},
      {"B:TMPFLE", "B:Smith.Key", dos_error::kFileAlreadyExists},
      {"B:TMPFLE", "B:../X", dos_error::kBadFileName},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.oldName) + " -> " + std::string(c.newName));
    EXPECT_EQ(ErrorNumberOf([&] { RenameFile(files, c.oldName, c.newName); }), c.error);
  }
  EXPECT_EQ(data.Read("TMPFLE"), "new");
  EXPECT_EQ(data.Read("smith.key"), "old");
}

// The rewrite and the compaction put their finished temporary file in place
// of the client file; the client file keeps the name it has on the disk.
TEST_F(FileSystemTest, ReplaceFilePutsTheSourceInPlaceOfTheTarget) {
  struct Case {
    std::string_view existing;
    std::string_view replaced;
  };
  const Case kCases[] = {{"SMITH.KEY", "SMITH.KEY"}, {"smith.key", "smith.key"}, {"", "SMITH.KEY"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.existing));
    if (!c.existing.empty()) data.Write(c.existing, "old");
    data.Write("TMPFLE", "new");
    ReplaceFile(files, "B:TMPFLE", "B:SMITH.KEY");
    EXPECT_FALSE(data.Exists("TMPFLE"));
    EXPECT_EQ(data.Read(c.replaced), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), fs::directory_iterator()), 1);
    data.Remove(c.replaced);
  }
  EXPECT_EQ(ErrorNumberOf([&] { ReplaceFile(files, "B:TMPFLE", "B:SMITH.KEY"); }), dos_error::kFileNotFound);
}

TEST_F(FileSystemTest, FileExistsIgnoresCaseAndFolders) {
  data.Write("smith.tot", "");
  fs::create_directory(data.path() / "SMITH0.CDE");
  EXPECT_TRUE(FileExists(drives, "B:SMITH.TOT"));
  EXPECT_FALSE(FileExists(drives, "B:SMITH0.CDE"));
  EXPECT_FALSE(FileExists(drives, "B:JONES.TOT"));
}

}  // namespace
}  // namespace custaddr
