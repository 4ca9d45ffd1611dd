#include "startup/client_files_opening.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/module.h"
#include "startup/period_date_label.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

const std::string kZone(14, ' ');

TEST(ClientFilesOpeningTest, PreparedFilesOpenOnTheirHandlesAndTheModuleMenuFollows) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"SMITH", "JONES"});
  harness.Keys("\racme\r");
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "A  ADD New Names & Addresses") << harness.Dump();
  EXPECT_EQ(harness.Line(7), kZone + "X  EXIT To The Operating System");
  EXPECT_EQ(harness.screen().CursorRow(), 9);
  EXPECT_EQ(harness.screen().CursorColumn(), 16);
  for (const int open : {handle::kAddress, handle::kKey, handle::kAgeing, handle::kSummary}) {
    EXPECT_TRUE(harness.files.IsOpen(open)) << "handle " << open;
  }
  ASSERT_EQ(harness.module.clientFiles.nameIndex.indexSize, 2);
  EXPECT_EQ(harness.module.clientFiles.nameIndex[1].indexName, Padded("SMITH", 12));
  EXPECT_EQ(harness.module.clientFiles.nameIndex[2].indexName, Padded("JONES", 12));
  EXPECT_EQ(harness.module.periodDateLabel, "Start up");
}

TEST(ClientFilesOpeningTest, HandOverOnTheCommandLineSkipsTheChecksAndTests) {
  struct Case {
    const char* tail;
    const char* answer;
    int row;
    const char* shown;  // from column 1
  };
  // Neither ACME.TOT nor ACME0.CDE is asked for: the hand-over goes straight to
  // the files, then to the look-up prompt or to the look-up of the name.
  const Case kCases[] = {{"ACME", "L", 7, "                   /    To Start At First Name In List"},
                         {"ACME smi th", "SMITH", 1, "  Name:         1) SMITH LTD"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.tail);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"SMITH"});
    harness.folder.Remove("ACME.TOT");
    harness.folder.Remove("ACME0.CDE");
    harness.module.commandTail = c.tail;
    harness.Run();
    EXPECT_EQ(harness.module.startChoice, StartChoice::kHandOverTaken);
    EXPECT_EQ(harness.module.answer, c.answer);
    EXPECT_EQ(harness.Line(c.row), c.shown) << harness.Dump();
  }
}

// Drive B stands for a folder that is not there: every file on it fails to
// open, so the error trap says so before any test of a file could take the
// drive for one without files, from the prompt and from the command line.
TEST(ClientFilesOpeningTest, ADataDriveWithoutItsFolderIs71BeforeAnyMissingFileDialogue) {
  struct Case {
    const char* tail;
    const char* keys;
    const char* location;
  };
  const Case kCases[] = {{"", "\racme\r", "60"}, {"ACME", "", "70"}, {"ACME SMITH", "", "70"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.tail) + "|" + c.keys);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"SMITH"});
    for (const char* program : {"ZENTRA", "TARVOS", "SUMVOX"}) harness.AddProgram(program);
    harness.drives.SetFolder('B', harness.folder.path() / "missing");
    harness.module.commandTail = c.tail;
    harness.Keys(c.keys);
    EXPECT_EQ(harness.Run().kind, Outcome::Kind::kScriptEnded);
    EXPECT_EQ(harness.Line(1), kZone + "*** ERROR NO.  71  AT LINE NO.  " + c.location + "  ***")
        << harness.Dump();
    EXPECT_EQ(harness.Line(3), kZone + "   M  MAIN Menu");
    EXPECT_FALSE(std::filesystem::exists(harness.folder.path() / "missing"));
  }
}

TEST(ClientFilesOpeningTest, HandOverKeepsTheHousekeepingNoticeAboveThePromptOrEntry) {
  struct Case {
    const char* tail;
    int row;
    const char* shown;
  };
  // An empty ageing file is rebuilt on opening: its notice and marks stay on the screen.
  const Case kCases[] = {{"ACME", 7, "                   /    To Start At First Name In List"},
                         {"ACME smith", 3, "  Name:         1) SMITH LTD"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.tail);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"SMITH"});
    harness.folder.Write("ACME.AGE", "");
    harness.module.commandTail = c.tail;
    harness.Run();
    EXPECT_EQ(harness.Line(1), kZone + "Please Wait -- Housekeeping") << harness.Dump();
    EXPECT_EQ(harness.Line(2), " -  -  -  -");
    EXPECT_EQ(harness.Line(c.row), c.shown);
  }
}

TEST(ClientFilesOpeningTest, MissingAddressFileListsTheAddressFilesOfTheDrive) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"SMITH"});
  harness.folder.Write("OTHER.ADD", "");
  harness.folder.Write("OTHER.KEY", "");
  harness.module.commandTail = "NEW";
  harness.Run();
  EXPECT_EQ(harness.module.startChoice, StartChoice::kNothingHandedOver);
  EXPECT_EQ(harness.Line(2), kZone + "*** ADDRESS FILE B:NEW NOT FOUND. ***") << harness.Dump();
  EXPECT_EQ(harness.Line(3), "  Your Files On B: Are:");
  // The listing starts with a line end, so the five blanks stay alone on their line.
  EXPECT_EQ(harness.Row(4).substr(0, 6), "      ");
  EXPECT_EQ(harness.Row(5).substr(0, 36), "ACME    .ADD      OTHER   .ADD      ");
  EXPECT_NE(harness.Row(6).find("Bytes free"), std::string::npos);
  const int question = harness.FindRow("O To Open New File or RETURN to Re-enter Name");
  EXPECT_EQ(question, 8);
  EXPECT_EQ(harness.Line(question + 1), "");
  EXPECT_EQ(harness.screen().CursorRow(), question + 2);
  EXPECT_EQ(harness.screen().CursorColumn(), 6);
}

TEST(ClientFilesOpeningTest, NoAddressFilesOnTheDriveShowsTheListTrapMessage) {
  Harness harness;
  harness.WriteDiskDrive();
  harness.module.commandTail = "NEW";
  harness.Run();
  const int message = harness.FindRow("***  THERE ARE NO ADDRESS FILES ON THAT DISK ***");
  ASSERT_GT(message, 0) << harness.Dump();
  EXPECT_EQ(harness.Line(message), "***  THERE ARE NO ADDRESS FILES ON THAT DISK ***");
  EXPECT_EQ(harness.Line(message + 1), "");
  EXPECT_EQ(harness.FindRow("O To Open New File or RETURN to Re-enter Name"), message + 3);
}

TEST(ClientFilesOpeningTest, QuestionEchoesOtherKeysAndReturnGoesBackToThePrompt) {
  Harness harness;
  harness.WriteDiskDrive();
  harness.module.commandTail = "NEW";
  harness.Keys("x");
  harness.Run();
  const int question = harness.FindRow("O To Open New File or RETURN to Re-enter Name");
  EXPECT_EQ(harness.Line(question + 2), kZone + "X") << harness.Dump();
  EXPECT_EQ(harness.Line(question + 3), "");
  EXPECT_EQ(harness.screen().CursorRow(), question + 4);

  Harness again;
  again.WriteDiskDrive();
  again.module.commandTail = "NEW";
  again.Keys("\r");
  again.Run();
  EXPECT_EQ(again.FindRow("Billing Code File Name: "), 3) << again.Dump();
  EXPECT_FALSE(again.folder.Exists("NEW.ADD"));
}

TEST(ClientFilesOpeningTest, OpeningNewFilesCreatesThemAndGoesOnToAdding) {
  Harness harness;
  harness.WriteDiskDrive();
  harness.module.commandTail = "NEW";
  harness.Keys("oO");  // the address file, then the key file
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "Billing Name You Wish To Add?") << harness.Dump();
  EXPECT_EQ(harness.folder.Read("NEW.ADD").size(), 128u);
  EXPECT_EQ(harness.folder.Read("NEW.KEY").size(), 57u);
  EXPECT_TRUE(harness.folder.Exists("NEW.AGE"));
  EXPECT_TRUE(harness.folder.Exists("NEW.SUM"));
  EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSize, 0);
  EXPECT_EQ(harness.module.periodDateLabel, "");
}

TEST(ClientFilesOpeningTest, MissingKeyFileDialogueNamesTheFileAndListsTheKeyFiles) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"SMITH"});
  harness.folder.Remove("ACME.KEY");
  harness.folder.Write("OTHER.KEY", "");
  harness.module.commandTail = "ACME";
  harness.Run();
  EXPECT_EQ(harness.Line(1), "     *** YOUR FILE B:ACME.KEY NOT FOUND ***") << harness.Dump();
  EXPECT_EQ(harness.Line(2), "  IF YOU CAN'T FIND IT AND PUT IT ON DISK B ALL YOUR");
  EXPECT_EQ(harness.Line(3), "  ADDRESSES WILL HAVE TO BE RE-ENTERED.");
  EXPECT_EQ(harness.Line(4), "  IF A NEW FILE, PRESS 'O' TO OPEN IT.");
  EXPECT_EQ(harness.Line(6), "  Your Files On B: Are:");
  EXPECT_EQ(harness.Line(8), "OTHER   .KEY");
  // No blank line between the listing and the question.
  EXPECT_EQ(harness.FindRow("O To Open New File or RETURN to Re-enter Name"), 10);
}

TEST(ClientFilesOpeningTest, KeyFileWithoutRecordsIsHandledAsMissing) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"SMITH"});
  harness.folder.Write("ACME.KEY", KeyHeaderBytes(" 0", 0, "S "));
  harness.module.commandTail = "ACME";
  harness.Run();
  EXPECT_EQ(harness.Line(1), "     *** YOUR FILE B:ACME.KEY NOT FOUND ***") << harness.Dump();
}

// Checked before anything is written on the strength of it: with an empty
// ageing file the rebuild would otherwise write a record for every claimed name.
TEST(ClientFilesOpeningTest, KeyFileBeyondTheIndexReachesTheErrorTrapBeforeAnyWrite) {
  for (const int topRecord : {1002, 32767}) {
    SCOPED_TRACE(topRecord);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"SMITH"});
    const std::string key = KeyHeaderBytes(" 3", topRecord, "S ") + KeyRecordBytes("SMITH", 2, 3);
    harness.folder.Write("ACME.KEY", key);
    harness.folder.Write("ACME.AGE", "");
    const std::string address = harness.folder.Read("ACME.ADD");
    harness.module.commandTail = "ACME";
    harness.Run();
    EXPECT_EQ(harness.Line(1).substr(0, 14 + 19), kZone + "*** ERROR NO.  9  A") << harness.Dump();
    EXPECT_EQ(harness.Line(3), kZone + "   M  MAIN Menu");
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), key);
    EXPECT_EQ(harness.folder.Read("ACME.AGE"), "");
    EXPECT_EQ(harness.folder.Read("ACME.ADD"), address);
  }
}

// The existence test fails with an input/output error on a file that is
// there: the dialogue follows, but "O" writes no header over the clients.
TEST(ClientFilesOpeningTest, OpenOverAFileThatIsThereChangesNothingAndReachesTheErrorTrap) {
  struct Case {
    const char* file;
    int failedOpen;  // DISKDRVE is open 1, the address file's existence test open 2
    const char* location;
  };
  const Case kCases[] = {{"ACME.ADD", 2, "160"}, {"ACME.KEY", 4, "180"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"SMITH", "JONES"});
    const std::string before[] = {harness.folder.Read("ACME.ADD"), harness.folder.Read("ACME.KEY"),
                                  harness.folder.Read("ACME.AGE"), harness.folder.Read("ACME.SUM")};
    harness.module.commandTail = "ACME";
    harness.disk.FailAt(DiskCall::kOpen, c.failedOpen, EIO);
    harness.Keys("O");
    harness.Run();
    EXPECT_EQ(harness.Line(1), kZone + "*** ERROR NO.  71  AT LINE NO.  " + c.location + "  ***")
        << harness.Dump();
    EXPECT_EQ(harness.folder.Read("ACME.ADD"), before[0]);
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), before[1]);
    EXPECT_EQ(harness.folder.Read("ACME.AGE"), before[2]);
    EXPECT_EQ(harness.folder.Read("ACME.SUM"), before[3]);
  }
}

TEST(ClientFilesOpeningTest, OpenReplacesTheHeaderOfAKeyFileWithoutRecords) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"SMITH"});
  harness.folder.Write("ACME.KEY", KeyHeaderBytes(" 0", 0, "S "));
  harness.module.commandTail = "ACME";
  harness.Keys("O");
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "Billing Name You Wish To Add?") << harness.Dump();
  EXPECT_EQ(harness.folder.Read("ACME.KEY").substr(0, 16), Padded("1", 12) + Int16(1) + "S ");
}

// A second run over the folder of the first, as a second terminal of the
// office on a shared folder: its own files table, keys and screen.
struct SecondRun {
  explicit SecondRun(const Harness& first) {
    run.drives.SetFolder(0, first.folder.path());
    run.module.programFolders = first.module.programFolders;
  }
  Harness run;
};

// The bytes of the client files and DISKDRVE, all but one.
std::vector<std::string> FilesBytes(const Harness& harness, std::string_view leftOut) {
  std::vector<std::string> bytes;
  for (const char* name : {"DISKDRVE", "ACME.ADD", "ACME.KEY", "ACME.AGE", "ACME.SUM"}) {
    if (name != leftOut) bytes.push_back(harness.folder.Read(name));
  }
  return bytes;
}

std::vector<std::string> ClientFileBytes(const Harness& harness) {
  std::vector<std::string> bytes;
  for (const char* name : {"ACME.ADD", "ACME.KEY", "ACME.AGE", "ACME.SUM"})
    bytes.push_back(harness.folder.Read(name));
  return bytes;
}

TEST(ClientFilesOpeningTest, ASecondRunOnTheSameBillingCodeGets70AndWritesNothing) {
  struct Case {
    const char* tail;
    const char* keys;
  };
  const Case kCases[] = {{"", "\racme\r"}, {"ACME", ""}, {"ACME JONES", ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.tail) + "|" + c.keys);
    Harness first;
    // Unsorted with a removed name, so that an opening writes when it can.
    WriteBillingCode(first, "ACME", {"SMITH", "||||||||.|||", "JONES"}, "U ");
    first.Keys("\racme\r");
    first.Run();
    ASSERT_EQ(first.Line(2), kZone + "A  ADD New Names & Addresses") << first.Dump();
    const std::vector<std::string> before = ClientFileBytes(first);

    SecondRun second(first);
    second.run.module.commandTail = c.tail;
    second.run.Keys(c.keys);
    second.run.Run();
    EXPECT_EQ(second.run.Line(1), kZone + "*** ERROR NO.  70  AT LINE NO.  90  ***") << second.run.Dump();
    EXPECT_EQ(second.run.Line(3), kZone + "   M  MAIN Menu");
    EXPECT_EQ(ClientFileBytes(first), before);

    // Once the first run has ended, the second opens the files.
    first.files.CloseAll();
    second.run.module.commandTail.clear();
    second.run.Keys("\racme\r");
    second.run.Run();
    EXPECT_EQ(second.run.Line(2), kZone + "A  ADD New Names & Addresses") << second.run.Dump();
  }
}

// The second run opens the key file; before it takes the lock, the first
// run opens the billing code, leaves with X (its rewrite renames a new key
// file over the name) and ends. The second run works on the new file and
// holds its lock.
TEST(ClientFilesOpeningTest, ARunOpeningTheKeyFileAsTheFirstLeavesWorksOnTheNewOne) {
  Harness first;
  // Unsorted with a removed name: leaving rewrites the key file without it.
  WriteBillingCode(first, "ACME", {"SMITH", "||||||||.|||", "JONES"}, "U ");
  SecondRun second(first);
  second.run.disk.beforeLock = [&] {
    second.run.disk.beforeLock = nullptr;
    first.Keys("\racme\rX");
    EXPECT_EQ(first.Run().kind, Outcome::Kind::kExit) << first.Dump();
  };
  second.run.Keys("\racme\r");
  second.run.Run();
  ASSERT_EQ(second.run.Line(2), kZone + "A  ADD New Names & Addresses") << second.run.Dump();
  EXPECT_EQ(second.run.module.clientFiles.key.topRecord, 3);
  EXPECT_EQ(second.run.module.clientFiles.nameIndex.indexSize, 2);

  SecondRun third(first);
  third.run.Keys("\racme\r");
  third.run.Run();
  EXPECT_EQ(third.run.Line(1), kZone + "*** ERROR NO.  70  AT LINE NO.  90  ***") << third.run.Dump();
}

// A pipe in the place of DISKDRVE or a client file would hold the module in
// its open, deaf to every key: it is refused as no file, and left as it is.
TEST(ClientFilesOpeningTest, APipeInThePlaceOfAFileIsRefusedWith75) {
  struct Case {
    const char* file;
    const char* keys;
    std::string line1;
  };
  const Case kCases[] = {
      {"DISKDRVE", "", "  *** I CAN'T FIND YOUR DESIGNATION OF YOUR DATA DRIVE ***"},
      {"ACME.ADD", "", kZone + "*** ERROR NO.  75  AT LINE NO.  70  ***"},
      {"ACME.KEY", "", kZone + "*** ERROR NO.  75  AT LINE NO.  90  ***"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"SMITH"});
    harness.AddProgram("ZENTRA");
    harness.folder.Remove(c.file);
    ASSERT_EQ(::mkfifo((harness.folder.path() / c.file).c_str(), 0600), 0);
    const std::vector<std::string> before = FilesBytes(harness, c.file);
    harness.module.commandTail = "ACME";
    harness.Keys(c.keys);
    harness.Run();
    EXPECT_EQ(harness.Line(1), c.line1) << harness.Dump();
    EXPECT_TRUE(std::filesystem::is_fifo(harness.folder.path() / c.file));
    EXPECT_EQ(FilesBytes(harness, c.file), before);
  }
}

TEST(ClientFilesOpeningTest, ARunThatHoldsNoClientFilesLocksNothing) {
  struct Case {
    const char* what;
    const char* keys;
  };
  const Case kCases[] = {
      {"at the opening screen", ""},
      {"at the billing code name prompt", "\r"},
      {"asking about another billing code's missing address file", "\rother\r"},
      {"after leaving to the operating system", "\racme\rX"},
      {"after handing over to ZENTRA", "\racme\rM"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness first;
    WriteBillingCode(first, "ACME", {"SMITH"});
    first.folder.Write("OTHER.TOT", "");
    first.folder.Write("OTHER0.CDE", "");
    first.AddProgram("ZENTRA");
    first.Keys(c.keys);
    first.Run();

    SecondRun second(first);
    second.run.Keys("\racme\r");
    second.run.Run();
    EXPECT_EQ(second.run.Line(2), kZone + "A  ADD New Names & Addresses") << second.run.Dump();
  }
}

// Plays its keys and runs `between` once, before the key at `at` is given.
class KeysWithAnEvent : public KeySource {
 public:
  KeysWithAnEvent(std::string keys, std::size_t at, std::function<void()> between)
      : keys_(std::move(keys)), at_(at), between_(std::move(between)) {}
  unsigned char WaitKey() override {
    if (next_ == at_ && between_) std::exchange(between_, nullptr)();
    if (next_ >= keys_.size()) throw ScriptEnded();
    return static_cast<unsigned char>(keys_[next_++]);
  }
  std::optional<unsigned char> PollKey() override { return std::nullopt; }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  std::size_t at_;
  std::function<void()> between_;
};

// Both runs found the key file missing; while the second asks, the first
// opens a new one. The second's "O" then stops at the lock.
TEST(ClientFilesOpeningTest, OfTwoRunsOpeningANewKeyFileTheSecondGets70) {
  Harness first;
  WriteBillingCode(first, "ACME", {"SMITH"});
  first.folder.Remove("ACME.KEY");
  std::vector<std::string> before;
  const auto firstOpens = [&] {
    first.Keys("\racme\rO");
    first.Run();
    before = ClientFileBytes(first);
  };
  KeysWithAnEvent keys("\racme\rO", 6, firstOpens);
  NullDisplay display;
  Console console(display, keys);
  FileTable files(first.drives);
  Module second(console, first.printer, files, first.module.programFolders);
  RunModule(second);

  ASSERT_EQ(first.Line(2), kZone + "Billing Name You Wish To Add?") << first.Dump();
  EXPECT_EQ(console.screen().Row(1).substr(0, 54), kZone + "*** ERROR NO.  70  AT LINE NO.  180  ***");
  EXPECT_EQ(ClientFileBytes(first), before);
}

TEST(PeriodDateLabelTest, DatesAreBuiltFromThreeFieldsOfTheirPeriod) {
  std::string dates;
  for (const char* number : {"12", "1", "0", "0", "5", "15", "0", "0", "87", "88", "0", "0"}) {
    dates += Padded(std::string(" ") + number, 8);
  }
  struct Case {
    const char* currentPeriod;
    const char* label;
  };
  const Case kCases[] = {{" 1", "12-5-87 "}, {" 2", "1-15-88 "}, {" 3", "Start up"}, {" 9", "12-5-87 "}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.currentPeriod);
    Harness harness;
    WriteBillingCode(harness, "ACME", {"SMITH"});
    harness.folder.Write("ACME.AGE", AgeingHeaderBytes(" 3", " 1", c.currentPeriod) + dates + ZeroRecord(96));
    harness.module.commandTail = "ACME";
    harness.Run();
    EXPECT_EQ(harness.module.periodDateLabel, c.label);
  }
}

TEST(PeriodDateLabelTest, LongNumbersKeepTheirLeadingBlank) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"SMITH"});
  std::string dates = Padded(" 12", 8) + std::string(24, '\0') + Padded(" 31", 8) + std::string(24, '\0') +
                      Padded(" 1987", 8) + std::string(24, '\0');
  harness.files.OpenRecordFile(handle::kAgeing, "B:ACME.AGE", 96);
  harness.files.DefineFields(handle::kAgeing, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8});
  harness.files.SetBuffer(handle::kAgeing, dates);
  EXPECT_EQ(PeriodDate(harness.files, 1), "12-31- 1987");
  EXPECT_EQ(PeriodDate(harness.files, 2), "00-00-00");
}

}  // namespace
}  // namespace custaddr::test
