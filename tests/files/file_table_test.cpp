#include "files/file_table.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/error_number.h"
#include "support/faulty_disk.h"
#include "support/harness.h"
#include "text/dos_error.h"

namespace custaddr {
namespace {

using namespace std::string_literals;
using test::ErrorNumberOf;

class FileTableTest : public ::testing::Test {
 protected:
  FileTableTest() { drives.SetFolder('B', data.path()); }

  test::TempFolder data;
  DriveMap drives;
  FileTable files{drives};
};

TEST_F(FileTableTest, ARecordFileIsCreatedEmptyInCapitals) {
  files.OpenRecordFile(1, "b:smith.add", 16);
  EXPECT_EQ(data.Read("SMITH.ADD"), "");
  EXPECT_EQ(files.RecordCount(1), 0);
}

// Fields 4, 2 and 3 wide over a 10-byte record: byte 10 belongs to no field.
TEST_F(FileTableTest, SetFieldPadsOrCutsAndTouchesNoOtherByte) {
  struct Case {
    int fieldNo;
    std::string_view text;
    std::string_view buffer;
    std::string_view field;
  };
  const Case kCases[] = {
      {1, "AB", "AB  456789", "AB  "}, {1, "", "    456789", "    "},      {2, "X", "0123X 6789", "X "},
      {2, "XY", "0123XY6789", "XY"},   {3, "LONGER", "012345LON9", "LON"}, {3, "L", "012345L  9", "L  "},
  };
  files.OpenRecordFile(1, "B:F.DAT", 10);
  files.DefineFields(1, {4, 2, 3});
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text));
    files.SetBuffer(1, "0123456789");
    files.SetField(1, c.fieldNo, c.text);
    EXPECT_EQ(files.Buffer(1), c.buffer);
    EXPECT_EQ(files.Field(1, c.fieldNo), c.field);
  }
}

TEST_F(FileTableTest, FieldWidthsMayFillButNotExceedTheRecord) {
  files.OpenRecordFile(1, "B:F.DAT", 10);
  EXPECT_EQ(ErrorNumberOf([&] { files.DefineFields(1, {4, 4, 2}); }), 0);
  EXPECT_EQ(ErrorNumberOf([&] { files.DefineFields(1, {4, 4, 3}); }), dos_error::kFieldOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { files.DefineFields(1, {11}); }), dos_error::kFieldOverflow);
}

// Two and a half records of 4 bytes.
TEST_F(FileTableTest, ReadRecordGivesZeroBytesBeyondTheEnd) {
  struct Case {
    long recordNo;
    std::string buffer;
  };
  const Case kCases[] = {
      {1, "AAAA"}, {2, "BBBB"}, {3, "CC\0\0"s}, {4, "\0\0\0\0"s}, {5, "\0\0\0\0"s}, {2, "BBBB"},
  };
  data.Write("F.DAT", "AAAABBBBCC");
  files.OpenRecordFile(1, "B:F.DAT", 4);
  files.DefineFields(1, {2, 2});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.recordNo);
    files.SetBuffer(1, "xxxx");
    files.ReadRecord(1, c.recordNo);
    EXPECT_EQ(files.Buffer(1), c.buffer);
    EXPECT_EQ(files.Field(1, 2), c.buffer.substr(2));
  }
  EXPECT_EQ(files.RecordCount(1), 3);
}

// A block read gives what reading its records in turn gives, and leaves the
// last of them in the buffer; a block write leaves the buffer alone.
TEST_F(FileTableTest, BlocksOfRecordsReadAndWriteAsRecordsInTurn) {
  struct Case {
    long first;
    long count;
    std::string block;
  };
  const Case kCases[] = {
      {1, 3, "AAAABBBBCC\0\0"s},
      {2, 3, "BBBBCC\0\0\0\0\0\0"s},
      {3, 1, "CC\0\0"s},
      {5, 2, std::string(8, '\0')},
  };
  data.Write("F.DAT", "AAAABBBBCC");
  files.OpenRecordFile(1, "B:F.DAT", 4);
  files.DefineFields(1, {2, 2});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.first);
    files.SetBuffer(1, "xxxx");
    const std::string block = files.ReadRecords(1, c.first, c.count);
    EXPECT_EQ(block, c.block);
    EXPECT_EQ(files.Buffer(1), c.block.substr(c.block.size() - 4));
  }
  files.SetBuffer(1, "xxxx");
  EXPECT_EQ(files.ReadRecords(1, 2, 0), "");
  EXPECT_EQ(files.Buffer(1), "xxxx");

  std::string block = "11112222";
  files.SetFieldIn(1, 1, block, 1, "3");
  EXPECT_EQ(block, "11113 22");
  files.WriteRecords(1, 4, block);
  EXPECT_EQ(data.Read("F.DAT"),
            "AAAABBBBCC\0\0"
            "11113 22"s);
  EXPECT_EQ(files.Buffer(1), "xxxx");
  EXPECT_EQ(ErrorNumberOf([&] { files.WriteRecords(1, 1, "123"); }), dos_error::kIllegalFunctionCall);
  EXPECT_EQ(ErrorNumberOf([&] { files.SetFieldIn(1, 1, block, 2, "4"); }), dos_error::kBadRecordNumber);
}

TEST_F(FileTableTest, RecordNumbersBelowOneAreRefusedWith63) {
  files.OpenRecordFile(1, "B:F.DAT", 4);
  for (const long recordNo : {0L, -1L}) {
    SCOPED_TRACE(recordNo);
    EXPECT_EQ(ErrorNumberOf([&] { files.ReadRecord(1, recordNo); }), dos_error::kBadRecordNumber);
    EXPECT_EQ(ErrorNumberOf([&] { files.WriteRecord(1, recordNo); }), dos_error::kBadRecordNumber);
    EXPECT_EQ(ErrorNumberOf([&] { files.ReadRecords(1, recordNo, 2); }), dos_error::kBadRecordNumber);
    EXPECT_EQ(ErrorNumberOf([&] { files.WriteRecords(1, recordNo, "12345678"); }),
              dos_error::kBadRecordNumber);
  }
  EXPECT_EQ(data.Read("F.DAT"), "");
}

// Nothing stays in the process: another reader sees each record as soon as
// WriteRecord returns, while the file is still open.
TEST_F(FileTableTest, WriteRecordExtendsTheFileAndReachesTheDiskAtOnce) {
  files.OpenRecordFile(1, "B:F.DAT", 4);
  files.SetBuffer(1, "CCCC");
  files.WriteRecord(1, 3);
  EXPECT_EQ(data.Read("F.DAT"), "\0\0\0\0\0\0\0\0CCCC"s);
  files.SetBuffer(1, "AAAA");
  files.WriteRecord(1, 1);
  EXPECT_EQ(data.Read("F.DAT"), "AAAA\0\0\0\0CCCC"s);
  EXPECT_EQ(files.Buffer(1), "AAAA");
}

// The size limit makes the system refuse the write just as a full disk does.
TEST_F(FileTableTest, AWriteTheDiskCannotTakeIsDiskFull) {
  files.OpenRecordFile(1, "B:F.DAT", 10);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int first = ErrorNumberOf([&] { files.WriteRecord(1, 1); });
  const int second = ErrorNumberOf([&] { files.WriteRecord(1, 2); });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, dos_error::kDiskFull);
}

TEST_F(FileTableTest, EachHandleKeepsItsOwnBuffer) {
  data.Write("A.DAT", "AAAAaaaa");
  data.Write("K.DAT", "KKKkkk");
  files.OpenRecordFile(1, "B:A.DAT", 4);
  files.OpenRecordFile(2, "B:K.DAT", 3);
  files.ReadRecord(1, 2);
  files.ReadRecord(2, 1);
  files.WriteRecord(2, 3);
  EXPECT_EQ(files.Buffer(1), "aaaa");
  EXPECT_EQ(files.Buffer(2), "KKK");
  EXPECT_EQ(data.Read("K.DAT"), "KKKkkkKKK");
  EXPECT_EQ(data.Read("A.DAT"), "AAAAaaaa");
}

// DISKDRVE and the like come from DOS editors (CR LF, a closing Ctrl-Z) or
// from this system's own tools (LF only).
// Two tables stand for two runs: the lock of one keeps the other out until it
// is given up, and a run's own existence tests and reopenings leave it held.
TEST_F(FileTableTest, ALockKeepsASecondRunOutUntilCloseAll) {
  FileTable second{drives};
  data.Write("K.KEY", "KKK");
  files.OpenRecordFile(2, "B:K.KEY", 3);
  files.Lock(2);
  files.OpenInput(1, "B:K.KEY");
  files.Close(1);
  files.Close(2);
  files.OpenRecordFile(2, "B:K.KEY", 3);
  EXPECT_EQ(ErrorNumberOf([&] { files.Lock(2); }), 0);

  second.OpenRecordFile(2, "B:K.KEY", 3);
  EXPECT_EQ(ErrorNumberOf([&] { second.Lock(2); }), dos_error::kPermissionDenied);
  data.Write("OTHER.KEY", "");
  second.OpenRecordFile(3, "B:OTHER.KEY", 3);
  EXPECT_EQ(ErrorNumberOf([&] { second.Lock(3); }), 0);

  files.CloseAll();
  EXPECT_EQ(ErrorNumberOf([&] { second.Lock(2); }), 0);
  // Taking the lock of K.KEY gave up the one of OTHER.KEY.
  files.OpenRecordFile(3, "B:OTHER.KEY", 3);
  EXPECT_EQ(ErrorNumberOf([&] { files.Lock(3); }), 0);
  EXPECT_EQ(data.Read("K.KEY"), "KKK");
}

// A file renamed over the locked one is a new file: its lock is free, and the
// run takes it anew when it opens the new file.
TEST_F(FileTableTest, TheLockIsOnTheFileNotOnItsName) {
  FileTable second{drives};
  data.Write("K.KEY", "old");
  data.Write("TMPFLE", "new");
  files.OpenRecordFile(2, "B:K.KEY", 3);
  files.Lock(2);
  std::filesystem::rename(data.path() / "TMPFLE", data.path() / "K.KEY");
  second.OpenRecordFile(2, "B:K.KEY", 3);
  EXPECT_EQ(ErrorNumberOf([&] { second.Lock(2); }), 0);
  files.Close(2);
  files.OpenRecordFile(2, "B:K.KEY", 3);
  EXPECT_EQ(ErrorNumberOf([&] { files.Lock(2); }), dos_error::kPermissionDenied);
}

// A second run opens K.KEY just before the first, leaving, renames its
// rewritten key file over it and gives up the lock on the old one. The
// second run's lock, taken then, is on a file no name leads to: it follows
// the name to the new file, works on that, and keeps a third run out.
TEST_F(FileTableTest, TheLockFollowsTheNameToTheFileItLeadsTo) {
  data.Write("K.KEY", "old");
  files.OpenRecordFile(2, "B:K.KEY", 3);
  files.Lock(2);
  test::FaultyDisk disk;
  FileTable second{drives, disk};
  second.OpenRecordFile(2, "B:K.KEY", 3);
  disk.beforeLock = [&] {
    disk.beforeLock = nullptr;
    data.Write("TMPFLE", "new");
    std::filesystem::rename(data.path() / "TMPFLE", data.path() / "K.KEY");
    files.CloseAll();
  };
  EXPECT_EQ(ErrorNumberOf([&] { second.Lock(2); }), 0);
  second.ReadRecord(2, 1);
  EXPECT_EQ(second.Buffer(2), "new");
  second.SetBuffer(2, "NEW");
  second.WriteRecord(2, 2);
  EXPECT_EQ(data.Read("K.KEY"), "newNEW");

  FileTable third{drives};
  third.OpenRecordFile(2, "B:K.KEY", 3);
  EXPECT_EQ(ErrorNumberOf([&] { third.Lock(2); }), dos_error::kPermissionDenied);
}

// A file replaced at every lock, by a run that never stops, does not keep
// the lock going round for ever.
TEST_F(FileTableTest, ANameGivenToANewFileAtEveryLockEndsIn70) {
  data.Write("K.KEY", "old");
  test::FaultyDisk disk;
  FileTable table{drives, disk};
  table.OpenRecordFile(2, "B:K.KEY", 3);
  int replaced = 0;
  disk.beforeLock = [&] {
    ++replaced;
    data.Write("TMPFLE", "new");
    std::filesystem::rename(data.path() / "TMPFLE", data.path() / "K.KEY");
  };
  EXPECT_EQ(ErrorNumberOf([&] { table.Lock(2); }), dos_error::kPermissionDenied);
  EXPECT_GT(replaced, 1);
  EXPECT_LT(replaced, 100);
}

// A pipe under a file's name would hold the open (or the first read) until
// another process writes to it; it is refused at once, and left as it is.
TEST_F(FileTableTest, APipeUnderTheNameIsRefusedWith75) {
  struct Case {
    const char* what;
    std::function<void()> open;
  };
  const Case kCases[] = {
      {"text file", [&] { files.OpenInput(1, "B:DISKDRVE"); }},
      {"record file", [&] { files.OpenRecordFile(1, "B:DISKDRVE", 4); }},
  };
  ASSERT_EQ(::mkfifo((data.path() / "DISKDRVE").c_str(), 0600), 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorNumberOf(c.open), dos_error::kPathAccessError);
    EXPECT_FALSE(files.IsOpen(1));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(data.path() / "DISKDRVE"));
}

TEST_F(FileTableTest, TextLinesLoseTheirLineEndsAndStopAtCtrlZ) {
  struct Case {
    std::string_view name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"dos", "B\r\n15\r\n1\r\n\x1aJUNK\r\n", {"B", "15", "1"}},
      {"unix", "B\n\n7\n", {"B", "", "7"}},
      {"open end", "B\r\nC", {"B", "C"}},
      {"cr at the end", "B\r", {"B"}},
      {"empty", "", {}},
      {"ctrl-z only", "\x1a", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name));
    data.Write("diskdrve", c.bytes);
    files.OpenInput(1, "B:DISKDRVE");
    std::vector<std::string> lines;
    while (!files.AtEnd(1)) lines.push_back(files.ReadTextLine(1));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(ErrorNumberOf([&] { files.ReadTextLine(1); }), dos_error::kInputPastEnd);
    files.Close(1);
  }
}

TEST_F(FileTableTest, OpenInputOfAMissingFileIs53) {
  EXPECT_EQ(ErrorNumberOf([&] { files.OpenInput(1, "B:DISKDRVE"); }), dos_error::kFileNotFound);
  EXPECT_FALSE(files.IsOpen(1));
  EXPECT_FALSE(data.Exists("DISKDRVE"));
}

TEST_F(FileTableTest, AReadOnlyRecordFileIsNeitherCreatedNorWritten) {
  EXPECT_EQ(ErrorNumberOf([&] { files.OpenRecordFile(1, "B:MISSING.KEY", 4, RecordAccess::kReadOnly); }),
            dos_error::kFileNotFound);
  EXPECT_FALSE(data.Exists("MISSING.KEY"));
  EXPECT_FALSE(files.IsOpen(1));

  data.Write("ACME.KEY", "ABCDEFGH");
  files.OpenRecordFile(1, "B:ACME.KEY", 4, RecordAccess::kReadOnly);
  files.ReadRecord(1, 2);
  EXPECT_EQ(files.Buffer(1), "EFGH");
  EXPECT_EQ(ErrorNumberOf([&] { files.WriteRecord(1, 1); }), dos_error::kBadFileMode);
  EXPECT_EQ(ErrorNumberOf([&] { files.WriteRecords(1, 3, "WXYZ"); }), dos_error::kBadFileMode);
  files.CloseAll();
  EXPECT_EQ(data.Read("ACME.KEY"), "ABCDEFGH");
}

TEST_F(FileTableTest, CloseFreesAHandleAndCloseAllFreesEveryOne) {
  data.Write("T.TXT", "x\r\n");
  files.OpenRecordFile(1, "B:A.DAT", 4);
  files.OpenInput(2, "B:T.TXT");
  files.OpenRecordFile(8, "B:S.DAT", 4);
  EXPECT_EQ(ErrorNumberOf([&] { files.OpenRecordFile(1, "B:B.DAT", 4); }), dos_error::kFileAlreadyOpen);

  files.Close(1);
  files.Close(1);  // closing a free handle is allowed
  EXPECT_FALSE(files.IsOpen(1));
  EXPECT_TRUE(files.IsOpen(2));
  files.OpenRecordFile(1, "B:B.DAT", 4);

  files.CloseAll();
  for (const int handle : {1, 2, 8}) EXPECT_FALSE(files.IsOpen(handle)) << handle;
  EXPECT_EQ(ErrorNumberOf([&] { files.ReadRecord(8, 1); }), dos_error::kBadFileNumber);
}

// A temporary file starts empty and regular in the drive's folder: a
// leftover of the name in any case goes, and a link goes itself.
TEST_F(FileTableTest, ANewRecordFileReplacesLeftoversAndLinksOfItsName) {
  test::TempFolder outside;
  outside.Write("PRECIOUS", "NOT TO BE WRITTEN");
  data.Write("tmpfle", "AN OLD ATTEMPT");
  std::filesystem::create_symlink(outside.path() / "PRECIOUS", data.path() / "TMPFLE");

  files.OpenNewRecordFile(3, "B:TMPFLE", 4);
  files.SetBuffer(3, "NEW!");
  files.WriteRecord(3, 1);
  files.Close(3);

  EXPECT_FALSE(std::filesystem::is_symlink(data.path() / "TMPFLE"));
  EXPECT_EQ(data.Read("TMPFLE"), "NEW!");
  EXPECT_FALSE(data.Exists("tmpfle"));
  EXPECT_EQ(outside.Read("PRECIOUS"), "NOT TO BE WRITTEN");
}

TEST_F(FileTableTest, ARecordFileIsNotOpenedThroughALinkLeadingOutsideTheDrive) {
  test::TempFolder outside;
  outside.Write("PRECIOUS", "NOT TO BE WRITTEN");
  std::filesystem::create_symlink(outside.path() / "PRECIOUS", data.path() / "ACME.KEY");
  EXPECT_EQ(ErrorNumberOf([&] { files.OpenRecordFile(2, "B:ACME.KEY", 57); }), dos_error::kPathAccessError);
  EXPECT_FALSE(files.IsOpen(2));
  EXPECT_EQ(outside.Read("PRECIOUS"), "NOT TO BE WRITTEN");
}

// The disk's errors reach the dialogues as the DOS numbers the operator sees.
TEST_F(FileTableTest, DiskErrorsBecomeDosErrors) {
  struct Case {
    DiskCall call;
    int errnoValue;
    int error;
  };
  const Case kCases[] = {
      {DiskCall::kWrite, ENOSPC, dos_error::kDiskFull},
      {DiskCall::kWrite, EROFS, dos_error::kPermissionDenied},
      {DiskCall::kWrite, EIO, dos_error::kDiskNotReady},
      {DiskCall::kRead, EIO, dos_error::kDiskNotReady},
      {DiskCall::kFlush, EIO, dos_error::kDiskNotReady},
      {DiskCall::kOpen, EACCES, dos_error::kPermissionDenied},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(DiskCallName(c.call));
    test::FaultyDisk disk;
    FileTable table(drives, disk);
    disk.FailAt(c.call, 1, c.errnoValue);
    const int error = ErrorNumberOf([&] {
      table.OpenRecordFile(1, "B:F.DAT", 4);
      table.ReadRecord(1, 1);
      table.WriteRecord(1, 1);
      table.Sync(1);
    });
    EXPECT_EQ(error, c.error);
  }
}

// One call flushes the files of the list that were written, in its order,
// and leaves the others to a later flush.
TEST_F(FileTableTest, ASyncOfSeveralFilesFlushesTheWrittenOnesInTheOrderGiven) {
  test::FaultyDisk disk;
  FileTable table(drives, disk);
  for (const int handle : {1, 2, 4}) {
    table.OpenRecordFile(handle, "B:F" + std::to_string(handle) + ".DAT", 4);
    table.SetBuffer(handle, "abcd");
  }
  table.WriteRecord(1, 1);
  table.WriteRecord(2, 1);
  table.WriteRecord(4, 1);
  const std::size_t before = disk.Journal().size();
  table.Sync({4, 1});
  std::vector<std::string> flushed;
  for (std::size_t i = before; i < disk.Journal().size(); ++i) {
    if (disk.Journal()[i].call == DiskCall::kFlush)
      flushed.push_back(disk.Journal()[i].path.filename().string());
  }
  EXPECT_EQ(flushed, (std::vector<std::string>{"F4.DAT", "F1.DAT"}));
  // Flushed once: a second call finds nothing written.
  table.Sync({1, 4});
  EXPECT_EQ(disk.Count(DiskCall::kFlush), 2);
  table.Sync({2, 8});
  EXPECT_EQ(disk.Count(DiskCall::kFlush), 3);
}

}  // namespace
}  // namespace custaddr
