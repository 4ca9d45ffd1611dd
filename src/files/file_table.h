#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/disk.h"
#include "files/drive_map.h"

namespace custaddr {

// How a record file is opened: for reading and writing, or for reading
// alone, as a tool that only looks at the files opens them.
enum class RecordAccess { kReadWrite, kReadOnly };

// The open files by handle: record files with one buffer each and field views
// onto that buffer, and text files read line by line. Every write goes straight
// to the disk (no buffering in the process), so nothing the screen shows as
// done is lost when the terminal is killed; SyncChanged makes it last through
// a power cut as well.
class FileTable {
 public:
  // Out of line: the table of open files is complete only in the .cpp.
  explicit FileTable(const DriveMap& drives, Disk& disk = TheSystemDisk());
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;
  ~FileTable();

  const DriveMap& drives() const { return drives_; }
  Disk& disk() const { return disk_; }

  // Text files. OpenInput fails with 53 when the file does not exist; reading
  // past the last line fails with 62.
  void OpenInput(int handle, std::string_view dosName);
  std::string ReadTextLine(int handle);
  bool AtEnd(int handle);

  // Opens for reading and writing records; an empty file is created when
  // missing. A link of that name must lead inside the drive's folder (75).
  // OpenInput and OpenRecordFile take regular files only: a pipe or a
  // device under the name is refused with 75, at once. Read-only, a missing
  // file is 53 and nothing is created, and every write is refused with 54;
  // the rule for links holds as well.
  void OpenRecordFile(int handle, std::string_view dosName, std::size_t recordLength,
                      RecordAccess access = RecordAccess::kReadWrite);
  // Opens a temporary record file as a new, empty, regular file in the
  // drive's folder: whatever had the name before, a file or a link, is removed.
  void OpenNewRecordFile(int handle, std::string_view dosName, std::size_t recordLength);
  // Binds fields 1, 2, ... in order from the first byte; 50 when the widths exceed the record length.
  void DefineFields(int handle, std::initializer_list<std::size_t> widths);
  void DefineFields(int handle, const std::vector<std::size_t>& widths);
  // A field's current bytes (fields counted from 1).
  std::string Field(int handle, int fieldNo) const;
  // Copies the text in from the left, padded with blanks or cut to the width.
  void SetField(int handle, int fieldNo, std::string_view text);
  // The whole record buffer.
  std::string_view Buffer(int handle) const;
  void SetBuffer(int handle, std::string_view bytes);
  // Bytes beyond the end of the file read as zero bytes; 63 when n is below 1.
  void ReadRecord(int handle, long recordNo);
  // Extends the file when n is beyond its end; 63 when n is below 1, 61 when the disk is full.
  void WriteRecord(int handle, long recordNo);
  // Many records in one disk call each way, with the outcome of the
  // one-record calls. ReadRecords gives records first .. first + count - 1
  // (count times the record length; bytes beyond the end of the file read as
  // zero bytes) and leaves the buffer holding the last of them, as reading
  // them in turn would. WriteRecords writes whole records from first on and
  // leaves the buffer as it is. 63 when first is below 1.
  std::string ReadRecords(int handle, long first, long count);
  void WriteRecords(int handle, long first, std::string_view records);
  // Sets a field within one record of a block that WriteRecords is to write;
  // fields counted from 1, as in the buffer.
  void SetFieldIn(int handle, int fieldNo, std::string& records, long recordIndex,
                  std::string_view text) const;
  // Number of whole or partial records the file holds.
  long RecordCount(int handle) const;
  // The file's size in bytes.
  std::size_t ByteCount(int handle) const;
  // Forces the file's data to the disk (before it replaces another file).
  void Sync(int handle);
  // Forces to the disk those of these files written since their last flush
  // (a handle not open has nothing written).
  // One call is one step of an operation's flush order: the writes to these
  // files may reach the disk in any order among them, and all of them last
  // before anything written after the call.
  void Sync(std::initializer_list<int> handles);
  // Forces to the disk every record file written since it was last flushed,
  // and the folders of the record files created since (temporary files
  // aside), so that what the screen shows as done outlasts a power cut. It
  // keeps no order among the files: an operation that needs one flushes its
  // files itself, in that order, before this runs. A file whose flush failed
  // counts as flushed: the error is reported once, and the next call does
  // not repeat it.
  void SyncChanged();

  // Takes this run's advisory lock on the file open on the handle, so that a
  // second run on the same files (another terminal, a shared folder) cannot
  // open them too: 70 when another run holds it. The lock outlives the
  // handle (the key-file rewrite closes it before the new file takes its
  // name) and is given up by CloseAll, or when the lock of another file is
  // taken. Taking it again on the same file changes nothing. When the
  // handle's name has been given to another file, the handle is opened
  // again on that one, and the lock taken on it.
  void Lock(int handle);
  // Whether another run holds the lock on the file open on the handle,
  // tested without taking it; a host that cannot tell counts as none holding it.
  bool LockedElsewhere(int handle) const;

  bool IsOpen(int handle) const;
  // Close does not flush: a file that is to replace another is flushed by
  // its writer first, in the order the replacement needs.
  void Close(int handle);
  // Flushes what SyncChanged would, then closes every file and gives up the lock.
  void CloseAll();

 private:
  struct OpenFile;
  void AddRecordFile(int handle, const std::filesystem::path& path, int flags, std::size_t recordLength);
  bool LockFileOf(const OpenFile& file);
  void Reopen(OpenFile& file);
  // The errno of a failed flush of a file written since its last one, or 0.
  int FlushIfWritten(OpenFile& file);
  int FlushCreatedFolders();
  OpenFile* Find(int handle) const;
  // The place of a file about to be opened on the handle.
  std::unique_ptr<OpenFile>& Slot(int handle);
  OpenFile& Get(int handle);
  const OpenFile& Get(int handle) const;

  const DriveMap& drives_;
  Disk& disk_;
  // The open files by handle, empty where a handle is not open; walked in
  // the order of the handles when flushing.
  std::vector<std::unique_ptr<OpenFile>> open_;
  // Folders in which a file was created since they were last flushed.
  std::set<std::filesystem::path> createdIn_;
  // The descriptor that holds the lock, opened for it alone.
  std::unique_ptr<DiskFile> lock_;
};

}  // namespace custaddr
