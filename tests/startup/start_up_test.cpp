#include "startup/start_up.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

TEST(ParseCommandLineTest, SplitsTheFirst22Characters) {
  struct Case {
    const char* tail;
    const char* billingCodeName;
    const char* startBillingName;
    int startChoice;
  };
  const Case kCases[] = {
      {"", "", "", 1},
      {"SMITH", "SMITH", "", 2},
      {"SMITH JONES CO", "SMITH", "JONESCO", 3},
      {"abc  jones", "abc", "jones", 3},  // no upper-casing, several blanks
      {"ABCDEFGHIJKLMNOPQRSTUVWXY Z", "ABCDEFGHIJKLMNOPQRSTUV", "", 2},
      {"ABCDEFGHIJKLMNOPQRSTU X", "ABCDEFGHIJKLMNOPQRSTU", "", 2},      // X lies beyond position 22
      {"AB CDEFGHIJKLMNOPQRSTUVWXYZ", "AB", "CDEFGHIJKLMNOPQRSTU", 3},  // U is position 22
  };
  for (const auto& c : kCases) {
    const CommandLine parsed = ParseCommandLine(c.tail);
    EXPECT_EQ(parsed.billingCodeName, c.billingCodeName) << c.tail;
    EXPECT_EQ(parsed.startBillingName, c.startBillingName) << c.tail;
    EXPECT_EQ(parsed.startChoice, c.startChoice) << c.tail;
  }
}

TEST(CommandTailTest, JoinsTheArgumentsWithoutLeadingBlanks) {
  const char* const argv[] = {"custaddr", "   SMITH", "JONES"};
  EXPECT_EQ(CommandTail(3, argv), "SMITH JONES");
  const char* const none[] = {"custaddr"};
  EXPECT_EQ(CommandTail(1, none), "");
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
       "LLER \xE1"},                 // u-umlaut, sharp s
      {"EURO\xE2\x82\xAC", "EURO"},  // CP437 has no euro sign
      {"\x8E"
       "BC",
       "\x8E"
       "BC"},  // already CP437: not UTF-8, kept as it is
  };
  for (const Case& c : kCases) {
    const char* const argv[] = {"custaddr", c.argument};
    EXPECT_EQ(CommandTail(2, argv), c.tail) << c.argument;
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
        const char* const argv[] = {"custaddr",
                                    "\xC3\x84"
                                    "BC"};
        harness.module.commandTail = CommandTail(2, argv);
      }
      harness.Run();
      EXPECT_EQ(harness.module.billingCodeName,
                "\x8E"
                "BC");
      EXPECT_EQ(harness.module.nameIndex.indexSize, 2) << harness.Dump();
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
    const char* const argv[] = {"custaddr", c.argument};
    harness.module.commandTail = CommandTail(2, argv);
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
    EXPECT_EQ(harness.module.dataDrive, c.dataDrive) << c.diskDrive;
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

}  // namespace
}  // namespace custaddr::test
