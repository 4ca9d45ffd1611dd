#include "startup/start_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

TEST(ParseCommandLineTest, SplitsTheFirst22Characters) {
  struct Case {
    const char* tail;
    const char* billingCodeName;
    const char* startBillingName;
    StartChoice startChoice;
  };
  const Case kCases[] = {
      {"", "", "", StartChoice::kNothingHandedOver},
      {"SMITH", "SMITH", "", StartChoice::kBillingCodeHandedOver},
      {"SMITH JONES CO", "SMITH", "JONESCO", StartChoice::kBillingNameHandedOver},
      {"abc  jones", "abc", "jones", StartChoice::kBillingNameHandedOver},  // no upper-casing, several blanks
      {"ABCDEFGHIJKLMNOPQRSTUVWXY Z", "ABCDEFGHIJKLMNOPQRSTUV", "", StartChoice::kBillingCodeHandedOver},
      {"ABCDEFGHIJKLMNOPQRSTU X", "ABCDEFGHIJKLMNOPQRSTU", "",
       StartChoice::kBillingCodeHandedOver},  // X lies beyond position 22
      {"AB CDEFGHIJKLMNOPQRSTUVWXYZ", "AB", "CDEFGHIJKLMNOPQRSTU",
       StartChoice::kBillingNameHandedOver},  // U is position 22
  };
  for (const auto& c : kCases) {
    const CommandLine parsed = ParseCommandLine(c.tail);
    EXPECT_EQ(parsed.billingCodeName, c.billingCodeName) << c.tail;
    EXPECT_EQ(parsed.startBillingName, c.startBillingName) << c.tail;
    EXPECT_EQ(parsed.startChoice, c.startChoice) << c.tail;
  }
}

TEST(CommandTailTest, JoinsTheArgumentsWithoutLeadingBlanks) {
  const std::vector<std::string> words = {"   SMITH", "JONES"};
  EXPECT_EQ(CommandTail(words), "SMITH JONES");
  EXPECT_EQ(CommandTail({}), "");
}

// The terminal's encoding for the time of a test, as the terminal sets it.
class Utf8Terminal {
 public:
  Utf8Terminal() : saved_(std::setlocale(LC_CTYPE, nullptr)) { std::setlocale(LC_CTYPE, "C.UTF-8"); }
  ~Utf8Terminal() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  Utf8Terminal(const Utf8Terminal&) = delete;
  Utf8Terminal& operator=(const Utf8Terminal&) = delete;

 private:
  std::string saved_;
};

TEST(CommandTailTest, TheTerminalsCharactersBecomeCp437AsTypedKeysDo) {
  const Utf8Terminal terminal;
  struct Case {
    const char* argument;
    const char* tail;
  };
  const Case kCases[] = {
      {"\xC3\x84"
       "BC",
       "\x8E"
       "BC"},  // A-umlaut
      {"M\xC3\xBC"
       "LLER \xC3\x9F",
       "M\x81"
       "LLER \xE1"},                  // u-umlaut, sharp s
      {"EURO\xE2\x82\xAC", "EURO?"},  // CP437 has no euro sign: the stand-in, as typed
      {"\xE2\x98\xBA"
       "X",
       "?X"},  // the smiley is only the glyph of a control code
      {"A\xC2\x85"
       "B",
       "AB"},  // a C1 control is no key at all
      {"\x8E"
       "BC",
       "\x8E"
       "BC"},  // already CP437: not UTF-8, kept as it is
      // Overlong forms are not UTF-8 either: kept as CP437 bytes, never read as "/" or NUL.
      {"A\xC0\xAF", "A\xC0\xAF"},
      {"\xE0\x80\x80Z", "\xE0\x80\x80Z"},
  };
  for (const Case& c : kCases) {
    const std::vector<std::string> words = {c.argument};
    EXPECT_EQ(CommandTail(words), c.tail) << c.argument;
  }
}

// The same billing code name given on the command line in the terminal's
// UTF-8 and typed at the prompt opens the same files, whether they were
// named in CP437 bytes by DOS-era tools or in UTF-8.
TEST(StartUpTest, ANameBeyondAsciiOpensTheSameFilesFromTheCommandLineAndThePrompt) {
  const Utf8Terminal terminal;
  for (const bool utf8Names : {false, true}) {
    for (const bool typed : {false, true}) {
      SCOPED_TRACE(std::string(utf8Names ? "UTF-8 names" : "CP437 names") +
                   (typed ? ", typed" : ", command line"));
      Harness harness;
      WriteBillingCode(harness,
                       "\x8E"
                       "BC",
                       {"SMITH", "JONES"});
      if (utf8Names) {
        for (const char* extension : {".ADD", ".KEY", ".AGE", ".SUM", ".TOT"}) {
          std::filesystem::rename(harness.folder.path() / ("\x8E"
                                                           "BC" +
                                                           std::string(extension)),
                                  harness.folder.path() / ("\xC3\x84"
                                                           "BC" +
                                                           std::string(extension)));
        }
      }
      if (typed) {
        harness.Keys(
            "\r\x8E"
            "bc\r");
      } else {
        const std::vector<std::string> words = {
            "\xC3\x84"
            "BC"};
        harness.module.commandTail = CommandTail(words);
      }
      harness.Run();
      EXPECT_EQ(harness.module.clientFiles.billingCodeName,
                "\x8E"
                "BC");
      EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSize, 2) << harness.Dump();
    }
  }
}

// New files are named in UTF-8, eight characters cut as characters.
TEST(StartUpTest, NewFilesOfANameBeyondAsciiAreNamedInUtf8) {
  const Utf8Terminal terminal;
  struct Case {
    const char* argument;
    const char* hostName;
  };
  const Case kCases[] = {
      {"\xC3\x96L", "\xC3\x96L"},  // O-umlaut
      {"A\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84",
       "A\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.argument);
    Harness harness;
    harness.WriteDiskDrive();
    const std::vector<std::string> words = {c.argument};
    harness.module.commandTail = CommandTail(words);
    harness.Keys("oO");
    harness.Run();
    for (const char* extension : {".ADD", ".KEY", ".AGE", ".SUM"}) {
      EXPECT_TRUE(harness.folder.Exists(c.hostName + std::string(extension))) << extension << harness.Dump();
    }
  }
}

TEST(StartUpTest, MissingDiskDriveShowsTheDataDriveLinesAndHandsOverToZentra) {
  Harness harness;
  harness.AddProgram("ZENTRA");
  const Outcome outcome = harness.Run();
  ASSERT_EQ(outcome.kind, Outcome::Kind::kChain) << harness.Dump();
  EXPECT_EQ(outcome.program.filename(), "ZENTRA");
  EXPECT_EQ(harness.Line(1), "  *** I CAN'T FIND YOUR DESIGNATION OF YOUR DATA DRIVE ***");
  EXPECT_EQ(harness.Line(2), "      I AM RETURNING YOU TO THE MAIN MENU.");
}

TEST(StartUpTest, EmptyDiskDriveIsTheConfigurationErrorToo) {
  Harness harness;
  harness.AddProgram("ZENTRA");
  harness.WriteDiskDrive("");
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kChain);
  EXPECT_EQ(harness.Line(2), "      I AM RETURNING YOU TO THE MAIN MENU.");
}

TEST(StartUpTest, MissingZentraAfterTheConfigurationErrorShowsTheErrorLine) {
  Harness harness;
  EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
  EXPECT_NE(harness.Line(1).find("*** ERROR NO.  53  AT LINE NO. "), std::string::npos) << harness.Dump();
  EXPECT_NE(harness.FindRow("   RETURN  To Continue"), 0);
}

TEST(StartUpTest, DiskDriveLinesSetTheDriveAndTheColours) {
  struct Case {
    const char* diskDrive;
    const char* dataDrive;
    std::uint8_t attribute;
    std::uint8_t blankCell;  // an untouched cell: cleared in the new colours only with three lines
  };
  const Case kCases[] = {
      {"B\r\n", "B", 0x1F, 0x07},
      {"B\r\n14\r\n", "B", 0x1F, 0x07},       // two lines: the colours stay
      {"C\r\n14\r\n0\r\n", "C", 0x0E, 0x0E},  // yellow on black
      {"A\n30\n3\n", "A", 0xBE, 0xBE},        // 30 is yellow with the blink bit
      {"B\r\n14\r\n0\r\nIGNORED\r\n", "B", 0x0E, 0x0E},
  };
  for (const auto& c : kCases) {
    Harness harness;
    harness.WriteDiskDrive(c.diskDrive);
    harness.Run();
    EXPECT_EQ(harness.module.clientFiles.dataDrive, c.dataDrive) << c.diskDrive;
    EXPECT_EQ(harness.screen().Attribute(), c.attribute) << c.diskDrive;
    EXPECT_EQ(harness.screen().At(25, 80).attribute, c.blankCell) << c.diskDrive;
  }
}

TEST(StartUpTest, ColourOutOfRangeShowsTheErrorLineAndTheKeyLines) {
  Harness harness;
  harness.WriteDiskDrive("B\r\n40\r\n1\r\n");
  harness.Run();
  EXPECT_EQ(harness.Line(1), std::string(14, ' ') + "*** ERROR NO.  5  AT LINE NO.  20  ***");
  EXPECT_EQ(harness.Line(3), std::string(14, ' ') + "   M  MAIN Menu") << harness.Dump();
  EXPECT_EQ(harness.FindRow("CUSTOMER ADDRESS MODULE"), 0);
}

// Every file below the folder, as paths relative to it.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(folder).string());
  }
  return files;
}

// A billing code name, however formed, from the command line or typed at the
// prompt and answered with "O" at each missing-file question: every file the
// run creates or writes is in drive B's folder, a folder of its own below
// the current folder, and nowhere else.
TEST(StartUpTest, NoBillingCodeNameReachesOutsideItsDrivesFolder) {
  const Utf8Terminal terminal;
  const std::string kNames[] = {
      "../x",
      "..",
      "../../x",
      "a/b",
      "/x",
      "a\\b",
      "..\\x",
      "\x01x",
      "x\x7f",
      "x\x1b[2J",
      "x\ty",
      "C:X",
      "B:..",
      "x*",
      "?",
      "~",
      "x.y",
      "\xC3\x84"
      "BC",
      "\xE2\x82\xAC",
      "\xFF\xFE",
      std::string(300, 'a'),
      "aaaaaaaaaaaaaaaaaaaaa/x",
  };
  for (const std::string& name : kNames) {
    for (const bool typed : {false, true}) {
      SCOPED_TRACE((typed ? "typed " : "command line ") + testing::PrintToString(name));
      Harness harness;
      const std::filesystem::path drive = harness.folder.path() / "drive" / "b";
      std::filesystem::create_directories(drive);
      harness.drives.SetFolder('B', drive);
      harness.WriteDiskDrive("B\r\n");
      for (const char* program : {"ZENTRA", "TARVOS", "SUMVOX"}) harness.AddProgram(program);
      const std::vector<std::string> before = FilesBelow(harness.folder.path());
      if (typed) {
        harness.Keys("\r" + name + "\r");
      } else {
        const std::vector<std::string> words = {name};
        harness.module.commandTail = CommandTail(words);
      }
      harness.Keys("OO");
      harness.Run();

      for (const std::string& file : FilesBelow(harness.folder.path())) {
        if (std::find(before.begin(), before.end(), file) != before.end()) continue;
        EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path("drive/b")) << file;
      }
      for (const FaultyDisk::Entry& entry : harness.disk.Journal()) {
        const bool folderFlush = entry.call == DiskCall::kFlush && entry.file == 0;
        EXPECT_EQ(folderFlush ? entry.path : entry.path.parent_path(), drive) << entry.path;
        if (!entry.to.empty()) {
          EXPECT_EQ(entry.to.parent_path(), drive) << entry.to;
        }
      }
    }
  }
}

// A link in the drive's folder, under each name the module writes, leading
// to a file outside: a whole session (a change, a new client, the rewrite on
// leaving) writes nothing through it. A client file that is such a link is
// refused at the opening (75); a temporary or backup name is replaced.
TEST(StartUpTest, NoLinkInTheDrivesFolderLeadsAWriteOutsideIt) {
  // The compaction's NEWAGEXX.AGE planted as a link is the ageing tests' case.
  const char* const kLinkNames[] = {"ACME.ADD", "ACME.KEY", "ACME.SUM", "ACME.AGE", "TMPFLE", "ABABAB"};
  for (const char* linkName : kLinkNames) {
    SCOPED_TRACE(linkName);
    Harness harness;
    TempFolder outside;
    WriteBillingCode(harness, "ACME", {"SMITH", "JONES"}, "U ");
    outside.Write("PRECIOUS", "NOT TO BE WRITTEN");
    harness.folder.Remove(linkName);
    std::filesystem::create_symlink(outside.path() / "PRECIOUS", harness.folder.path() / linkName);
    const bool clientFile = std::string_view(linkName).starts_with("ACME.");
    harness.Keys(clientFile ? "\racme\r" : "\racme\rlsmith\r2New Street\r\ranewco\rMill Farm\rq\rx");
    harness.Run();
    EXPECT_EQ(outside.Read("PRECIOUS"), "NOT TO BE WRITTEN") << harness.Dump();
    EXPECT_EQ(FilesBelow(outside.path()), std::vector<std::string>{"PRECIOUS"});
    if (clientFile) {
      EXPECT_NE(harness.FindRow("*** ERROR NO.  75  AT LINE NO. "), 0) << harness.Dump();
    } else {
      EXPECT_NE(harness.folder.Read("ACME.KEY").find("NEWCO"), std::string::npos) << harness.Dump();
    }
  }
}

}  // namespace
}  // namespace custaddr::test
