#include "files/drive_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/error_number.h"
#include "support/harness.h"
#include "text/dos_error.h"

namespace custaddr {
namespace {

namespace fs = std::filesystem;
using test::ErrorNumberOf;

TEST(ParseDosFileNameTest, SplitsAndCutsNamesAsDosDoes) {
  struct Case {
    std::string_view dosName;
    char drive;
    std::string_view name;
    std::string_view extension;
    std::string_view hostName;
  };
  const Case kCases[] = {
      {"B:SMITH.KEY", 'B', "SMITH", "KEY", "SMITH.KEY"},
      {"b:smith.key", 'B', "smith", "key", "SMITH.KEY"},
      {"DISKDRVE", 0, "DISKDRVE", "", "DISKDRVE"},
      {"C:TMPFLE", 'C', "TMPFLE", "", "TMPFLE"},
      {"ABCDEFGHIJ.KEYS", 0, "ABCDEFGH", "KEY", "ABCDEFGH.KEY"},
      {"B:NEWAGEXX.AGE", 'B', "NEWAGEXX", "AGE", "NEWAGEXX.AGE"},
      {"NAME.", 0, "NAME", "", "NAME"},
      // CP437 bytes inside, UTF-8 on the host: u-umlaut is 0x81 in CP437.
      {"b:m\x81ller.add", 'B', "m\x81ller", "add", "M\xC3\xBCLLER.ADD"},
      // Eight characters are kept, never seven and a half.
      {"A\x8E\x8E\x8E\x8E\x8E\x8E\x8E\x8E.KEY", 0, "A\x8E\x8E\x8E\x8E\x8E\x8E\x8E", "KEY",
       "A\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84.KEY"},
      {"A-1_(X)!.$#~", 0, "A-1_(X)!", "$#~", "A-1_(X)!.$#~"},
  };
  for (const Case& c : kCases) {
    const DosFileName parsed = ParseDosFileName(c.dosName);
    EXPECT_EQ(parsed.drive, c.drive) << c.dosName;
    EXPECT_EQ(parsed.name, c.name) << c.dosName;
    EXPECT_EQ(parsed.extension, c.extension) << c.dosName;
    EXPECT_EQ(parsed.HostName(), c.hostName) << c.dosName;
  }
}

// Whatever DOS refuses is refused here too, so no name reaches outside its folder.
TEST(ParseDosFileNameTest, RefusesBadDrivesAndCharactersWithError64) {
  const std::string_view kCases[] = {
      "BB:X",
      "1:X",
      ":X",
      "",
      "B:",
      ".KEY",
      "B:.KEY",
      "..",
      "../X",
      "A/B",
      "A\\B",
      "A B",
      "A*.KEY",
      "A?.KEY",
      "A.K*",
      "A\x01",
      "A\x7f",
      "A.B.C",
      "B:A:B",
      "A\"",
      "A<",
      "A>",
      "A|",
      "A+",
      "A=",
      "A;",
      "A,",
      "A[",
      "A]",
      "A.K:Y",
      std::string_view("A\0B", 3),
  };
  for (const std::string_view dosName : kCases) {
    EXPECT_EQ(ErrorNumberOf([&] { ParseDosFileName(dosName); }), dos_error::kBadFileName) << dosName;
  }
}

class DriveMapTest : public ::testing::Test {
 protected:
  test::TempFolder data;
  test::TempFolder other;
  DriveMap drives;
};

TEST_F(DriveMapTest, DrivesWithoutAFolderOfTheirOwnUseDriveZerosFolder) {
  EXPECT_EQ(drives.Folder(0), fs::path("."));
  EXPECT_EQ(drives.Folder('C'), fs::path("."));

  drives.SetFolder(0, other.path());
  drives.SetFolder('b', data.path());
  EXPECT_EQ(drives.Folder('B'), data.path());
  EXPECT_EQ(drives.Folder('b'), data.path());
  EXPECT_EQ(drives.Folder('C'), other.path());
  EXPECT_EQ(drives.Folder(0), other.path());
  EXPECT_EQ(drives.Resolve("DISKDRVE"), other.path() / "DISKDRVE");
  EXPECT_EQ(drives.Resolve("b:x.add"), data.path() / "X.ADD");
}

TEST_F(DriveMapTest, AMissingFolderOrAFileInItsPlaceIsDriveNotReady) {
  data.Write("PLAIN", "x");
  drives.SetFolder('B', data.path() / "missing");
  drives.SetFolder('C', data.path() / "PLAIN");
  EXPECT_EQ(ErrorNumberOf([&] { drives.Folder('B'); }), dos_error::kDiskNotReady);
  EXPECT_EQ(ErrorNumberOf([&] { drives.Resolve("C:X.KEY"); }), dos_error::kDiskNotReady);
}

TEST_F(DriveMapTest, FromEnvironmentReadsOneVariablePerDrive) {
  ASSERT_EQ(setenv("CUSTADDR_DRIVE_B", data.path().c_str(), 1), 0);
  ASSERT_EQ(setenv("CUSTADDR_DRIVE_Q", other.path().c_str(), 1), 0);
  const DriveMap fromEnvironment = DriveMap::FromEnvironment();
  unsetenv("CUSTADDR_DRIVE_B");
  unsetenv("CUSTADDR_DRIVE_Q");
  EXPECT_EQ(fromEnvironment.Folder('B'), data.path());
  EXPECT_EQ(fromEnvironment.Folder('Q'), other.path());
  EXPECT_EQ(fromEnvironment.Folder('C'), fs::path("."));
}

TEST_F(DriveMapTest, ExistingFilesAreFoundWhateverTheCaseNewOnesAreInCapitals) {
  drives.SetFolder('B', data.path());
  data.Write("smith.key", "k");
  data.Write("Smith.Add", "a");
  data.Write("TMPFLE", "t");
  struct Case {
    std::string_view dosName;
    std::string_view hostName;
  };
  const Case kCases[] = {
      {"B:SMITH.KEY", "smith.key"}, {"b:smith.add", "Smith.Add"}, {"B:tmpfle", "TMPFLE"},
      {"B:smith.sum", "SMITH.SUM"}, {"B:smith", "SMITH"},
  };
  for (const Case& c : kCases) EXPECT_EQ(drives.Resolve(c.dosName), data.path() / c.hostName) << c.dosName;
  EXPECT_EQ(drives.ResolveExisting("B:Smith.Key"), data.path() / "smith.key");
}

TEST_F(DriveMapTest, ResolveExistingRefusesMissingFilesAndFolders) {
  drives.SetFolder('B', data.path());
  fs::create_directory(data.path() / "SUB.ADD");
  EXPECT_EQ(ErrorNumberOf([&] { drives.ResolveExisting("B:NONE.ADD"); }), dos_error::kFileNotFound);
  EXPECT_EQ(ErrorNumberOf([&] { drives.ResolveExisting("B:SUB.ADD"); }), dos_error::kFileNotFound);
  EXPECT_EQ(ErrorNumberOf([&] { drives.ResolveExisting("B:BAD NAME"); }), dos_error::kBadFileName);
}

// The module holds names in CP437 (0x8E is A-umlaut); the host holds them in
// UTF-8, and files named in CP437 bytes by DOS-era tools are still found.
TEST_F(DriveMapTest, NamesBeyondAsciiAreUtf8OnTheHostAndCp437NamesAreStillFound) {
  drives.SetFolder('B', data.path());
  data.Write(
      "\x8E"
      "BC.KEY",
      "k");
  data.Write(
      "\xC3\x84"
      "bc.sum",
      "s");
  struct Case {
    std::string_view dosName;
    std::string_view hostName;
  };
  const Case kCases[] = {
      {"B:\x8E"
       "BC.KEY",
       "\x8E"
       "BC.KEY"},
      {"B:\x8E"
       "bc.key",
       "\x8E"
       "BC.KEY"},
      {"B:\x8E"
       "BC.SUM",
       "\xC3\x84"
       "bc.sum"},
      {"B:\x8E"
       "BC.ADD",
       "\xC3\x84"
       "BC.ADD"},
  };
  for (const Case& c : kCases) EXPECT_EQ(drives.Resolve(c.dosName), data.path() / c.hostName) << c.dosName;
}

TEST_F(DriveMapTest, AFileToBeWrittenMayNotBeALinkLeadingOutsideTheDrive) {
  drives.SetFolder('B', data.path());
  other.Write("ELSEWHERE", "x");
  data.Write("REAL.KEY", "k");
  fs::create_directory(data.path() / "SUB");
  fs::create_symlink(other.path() / "ELSEWHERE", data.path() / "OUT.KEY");
  fs::create_symlink(other.path() / "MISSING", data.path() / "DANGLING.KEY");
  fs::create_symlink("../" / other.path().filename() / "ELSEWHERE", data.path() / "UP.KEY");
  fs::create_symlink("REAL.KEY", data.path() / "IN.KEY");
  fs::create_symlink("SUB/NEW.KEY", data.path() / "INSUB.KEY");
  EXPECT_EQ(ErrorNumberOf([&] { drives.ResolveForWriting("B:OUT.KEY"); }), dos_error::kPathAccessError);
  EXPECT_EQ(ErrorNumberOf([&] { drives.ResolveForWriting("B:DANGLING.KEY"); }), dos_error::kPathAccessError);
  EXPECT_EQ(ErrorNumberOf([&] { drives.ResolveForWriting("B:UP.KEY"); }), dos_error::kPathAccessError);
  EXPECT_EQ(drives.ResolveForWriting("B:IN.KEY"), data.path() / "IN.KEY");
  EXPECT_EQ(drives.ResolveForWriting("B:INSUB.KEY"), data.path() / "INSUB.KEY");
  EXPECT_EQ(drives.ResolveForWriting("B:REAL.KEY"), data.path() / "REAL.KEY");
}

}  // namespace
}  // namespace custaddr
