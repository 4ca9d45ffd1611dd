#include "files/file_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <numeric>

#include "files/dos_name.h"
#include "text/dos_error.h"

namespace custaddr {

namespace {

constexpr char kCtrlZ = 26;  // DOS editors ended text files with it
constexpr std::size_t kTextChunk = 4096;

struct FieldSpan {
  std::size_t offset;
  std::size_t width;
};

// What one handle holds; FileTable::OpenFile is this under the name the table uses.
struct OpenFile {
  enum class Kind { kText, kRecord };

  OpenFile(Kind fileKind, Disk& disk, int fd, std::filesystem::path hostPath)
      : kind(fileKind), file(disk, fd), path(std::move(hostPath)) {}

  Kind kind;
  DiskFile file;
  std::filesystem::path path;

  // Text input: bytes read ahead but not yet handed out as lines, and where
  // the next read starts.
  std::string pending;
  off_t readOffset = 0;
  bool endSeen = false;

  // Record files: the one buffer the field views look into.
  std::size_t recordLength = 0;
  std::string buffer;
  std::vector<FieldSpan> fields;
  bool written = false;  // since the last flush
  bool readOnly = false;
};

}  // namespace

struct FileTable::OpenFile : custaddr::OpenFile {
  using custaddr::OpenFile::OpenFile;
};

namespace {

void RequireKind(const OpenFile& file, OpenFile::Kind kind) {
  if (file.kind != kind) throw DosError(dos_error::kBadFileMode, file.path.string());
}

void RequireWritable(const OpenFile& file) {
  if (file.readOnly)
    throw DosError(dos_error::kBadFileMode, file.path.string() + " is open for reading only");
}

// Reads more text, stopping for good at the end of the file or at a Ctrl-Z.
void FillText(Disk& disk, OpenFile& file) {
  char chunk[kTextChunk];
  const ssize_t got = disk.Read(file.file.get(), chunk, sizeof chunk, file.readOffset);
  if (got < 0 && errno == EINTR) return;
  if (got < 0) ThrowErrno(file.path.string());
  file.readOffset += static_cast<off_t>(got);
  const std::string_view bytes(chunk, static_cast<std::size_t>(got));
  const auto ctrlZ = bytes.find(kCtrlZ);
  file.pending.append(bytes.substr(0, ctrlZ));
  if (got == 0 || ctrlZ != std::string_view::npos) file.endSeen = true;
}

bool TextExhausted(Disk& disk, OpenFile& file) {
  while (file.pending.empty() && !file.endSeen) FillText(disk, file);
  return file.pending.empty();
}

const FieldSpan& FieldOf(const OpenFile& file, int fieldNo) {
  if (fieldNo < 1 || static_cast<std::size_t>(fieldNo) > file.fields.size()) {
    throw DosError(dos_error::kIllegalFunctionCall, "field " + std::to_string(fieldNo));
  }
  return file.fields[static_cast<std::size_t>(fieldNo) - 1];
}

off_t RecordOffset(const OpenFile& file, long recordNo) {
  const auto length = static_cast<long long>(file.recordLength);
  if (recordNo < 1 || recordNo - 1 > std::numeric_limits<off_t>::max() / length - 1) {
    throw DosError(dos_error::kBadRecordNumber, std::to_string(recordNo));
  }
  return static_cast<off_t>((recordNo - 1) * length);
}

// Reads up to count bytes from the offset on; returns how many the file had.
std::size_t ReadBytes(Disk& disk, const OpenFile& file, char* bytes, std::size_t count, off_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got =
        disk.Read(file.file.get(), bytes + done, count - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowErrno(file.path.string());
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void WriteBytes(Disk& disk, OpenFile& file, std::string_view bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = disk.Write(file.file.get(), bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) ThrowErrno(file.path.string());
    if (put == 0) throw DosError(dos_error::kDiskFull, file.path.string(), ENOSPC);
    file.written = true;
    done += static_cast<std::size_t>(put);
  }
}

// Where record recordIndex (0 for the first) of a block begins.
std::size_t RecordStart(const OpenFile& file, std::string_view records, long recordIndex) {
  const std::size_t start = file.recordLength * static_cast<std::size_t>(recordIndex);
  if (recordIndex < 0 || start + file.recordLength > records.size()) {
    throw DosError(dos_error::kBadRecordNumber, "record " + std::to_string(recordIndex) + " of a block");
  }
  return start;
}

int OpenDescriptor(Disk& disk, const std::filesystem::path& path, int flags) {
  int fd = -1;
  do {
    fd = disk.Open(path, flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowErrno(path.string());
  return fd;
}

// Opens a file to be read or written as lines or records. The open does not
// wait, so a pipe under the name cannot hold the run inside it, deaf to
// every key; and nothing but a regular file is taken: a folder is no file
// (53), a pipe or a device is no file of records or lines (75).
int OpenRegularFile(Disk& disk, const std::filesystem::path& path, int flags) {
  DiskFile file(disk, OpenDescriptor(disk, path, flags | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) ThrowErrno(path.string());
  if (S_ISDIR(info.st_mode)) throw DosError(dos_error::kFileNotFound, path.string(), EISDIR);
  if (!S_ISREG(info.st_mode)) {
    throw DosError(dos_error::kPathAccessError, path.string() + ": not a regular file");
  }
  const int status = ::fcntl(file.get(), F_GETFL);
  if (status < 0 || ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) != 0) ThrowErrno(path.string());
  return file.Release();
}

}  // namespace

FileTable::~FileTable() = default;

FileTable::OpenFile* FileTable::Find(int handle) const {
  const bool inTable = handle >= 0 && static_cast<std::size_t>(handle) < open_.size();
  return inTable ? open_[static_cast<std::size_t>(handle)].get() : nullptr;
}

std::unique_ptr<FileTable::OpenFile>& FileTable::Slot(int handle) {
  // File numbers are small counts from 1, as in DOS.
  if (handle < 0) throw DosError(dos_error::kBadFileNumber, "#" + std::to_string(handle));
  const auto index = static_cast<std::size_t>(handle);
  if (index >= open_.size()) open_.resize(index + 1);
  return open_[index];
}

FileTable::OpenFile& FileTable::Get(int handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) throw DosError(dos_error::kBadFileNumber, "#" + std::to_string(handle));
  return *file;
}

const FileTable::OpenFile& FileTable::Get(int handle) const {
  const OpenFile* file = Find(handle);
  if (file == nullptr) throw DosError(dos_error::kBadFileNumber, "#" + std::to_string(handle));
  return *file;
}

bool FileTable::IsOpen(int handle) const { return Find(handle) != nullptr; }

void FileTable::OpenInput(int handle, std::string_view dosName) {
  if (IsOpen(handle)) throw DosError(dos_error::kFileAlreadyOpen, "#" + std::to_string(handle));
  const std::filesystem::path path = drives_.ResolveExisting(dosName);
  Slot(handle) =
      std::make_unique<OpenFile>(OpenFile::Kind::kText, disk_, OpenRegularFile(disk_, path, O_RDONLY), path);
}

std::string FileTable::ReadTextLine(int handle) {
  OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kText);
  if (TextExhausted(disk_, file))
    throw DosError(dos_error::kInputPastEnd, file.path.string() + ": no more lines");
  auto lineEnd = file.pending.find('\n');
  while (lineEnd == std::string::npos && !file.endSeen) {
    FillText(disk_, file);
    lineEnd = file.pending.find('\n');
  }
  std::string line = file.pending.substr(0, lineEnd);
  file.pending.erase(0, lineEnd == std::string::npos ? std::string::npos : lineEnd + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool FileTable::AtEnd(int handle) {
  OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kText);
  return TextExhausted(disk_, file);
}

void FileTable::OpenRecordFile(int handle, std::string_view dosName, std::size_t recordLength,
                               RecordAccess access) {
  if (access == RecordAccess::kReadOnly) {
    // The file must be there, and a link to it lead inside the drive's
    // folder, as for a file opened to be written.
    const std::filesystem::path path = drives_.ResolveExisting(dosName);
    drives_.ResolveForWriting(dosName);
    AddRecordFile(handle, path, O_RDONLY, recordLength);
    Get(handle).readOnly = true;
    return;
  }
  const std::filesystem::path path = drives_.ResolveForWriting(dosName);
  const bool created = !EntryExists(path);
  AddRecordFile(handle, path, O_RDWR | O_CREAT, recordLength);
  if (created) createdIn_.insert(path.parent_path());
}

void FileTable::OpenNewRecordFile(int handle, std::string_view dosName, std::size_t recordLength) {
  if (IsOpen(handle)) throw DosError(dos_error::kFileAlreadyOpen, "#" + std::to_string(handle));
  // Every leftover of the name goes, whatever its case; a link goes itself,
  // and what it leads to stays as it is.
  for (std::filesystem::path leftover = drives_.Resolve(dosName); EntryExists(leftover);
       leftover = drives_.Resolve(dosName)) {
    if (disk_.Delete(leftover) != 0) ThrowErrno(leftover.string());
  }
  const DosFileName parsed = ParseDosFileName(dosName);
  const std::filesystem::path path = drives_.Folder(parsed.drive) / parsed.HostName();
  // The name of a temporary file need not outlast a power cut: the file is
  // put in place by a rename whose folder flush makes the new name last.
  AddRecordFile(handle, path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, recordLength);
}

void FileTable::AddRecordFile(int handle, const std::filesystem::path& path, int flags,
                              std::size_t recordLength) {
  if (IsOpen(handle)) throw DosError(dos_error::kFileAlreadyOpen, "#" + std::to_string(handle));
  if (recordLength == 0) throw DosError(dos_error::kIllegalFunctionCall, "record length 0");
  auto file =
      std::make_unique<OpenFile>(OpenFile::Kind::kRecord, disk_, OpenRegularFile(disk_, path, flags), path);
  file->recordLength = recordLength;
  file->buffer.assign(recordLength, '\0');
  Slot(handle) = std::move(file);
}

void FileTable::DefineFields(int handle, std::initializer_list<std::size_t> widths) {
  DefineFields(handle, std::vector<std::size_t>(widths));
}

void FileTable::DefineFields(int handle, const std::vector<std::size_t>& widths) {
  OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  const std::size_t total = std::accumulate(widths.begin(), widths.end(), std::size_t{0});
  if (total > file.recordLength) throw DosError(dos_error::kFieldOverflow, file.path.string());
  file.fields.clear();
  std::size_t offset = 0;
  for (const std::size_t width : widths) {
    file.fields.push_back(FieldSpan{offset, width});
    offset += width;
  }
}

std::string FileTable::Field(int handle, int fieldNo) const {
  const OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  const auto& field = FieldOf(file, fieldNo);
  return file.buffer.substr(field.offset, field.width);
}

void FileTable::SetField(int handle, int fieldNo, std::string_view text) {
  OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  const auto& field = FieldOf(file, fieldNo);
  char* const start = file.buffer.data() + field.offset;
  const std::string_view kept = text.substr(0, field.width);
  std::fill(std::copy(kept.begin(), kept.end(), start), start + field.width, ' ');
}

std::string_view FileTable::Buffer(int handle) const {
  const OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  return file.buffer;
}

// Like a read of a record, the bytes given fill the buffer from the left and
// the rest of it holds zero bytes.
void FileTable::SetBuffer(int handle, std::string_view bytes) {
  OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  // The buffer is always one record long.
  char* const start = file.buffer.data();
  const std::size_t kept = std::min(bytes.size(), file.recordLength);
  std::fill(std::copy_n(bytes.data(), kept, start), start + file.recordLength, '\0');
}

void FileTable::ReadRecord(int handle, long recordNo) {
  OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  const off_t offset = RecordOffset(file, recordNo);
  const std::size_t done = ReadBytes(disk_, file, file.buffer.data(), file.recordLength, offset);
  std::fill(file.buffer.begin() + static_cast<std::ptrdiff_t>(done), file.buffer.end(), '\0');
}

void FileTable::WriteRecord(int handle, long recordNo) {
  OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  RequireWritable(file);
  WriteBytes(disk_, file, file.buffer, RecordOffset(file, recordNo));
}

std::string FileTable::ReadRecords(int handle, long first, long count) {
  OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  const off_t offset = RecordOffset(file, first);
  if (count <= 0) return {};
  RecordOffset(file, first + count - 1);
  std::string records(file.recordLength * static_cast<std::size_t>(count), '\0');
  ReadBytes(disk_, file, records.data(), records.size(), offset);
  file.buffer.assign(records, records.size() - file.recordLength, file.recordLength);
  return records;
}

void FileTable::WriteRecords(int handle, long first, std::string_view records) {
  OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  RequireWritable(file);
  const off_t offset = RecordOffset(file, first);
  if (records.size() % file.recordLength != 0) {
    throw DosError(dos_error::kIllegalFunctionCall, "a part of a record");
  }
  if (records.empty()) return;
  RecordOffset(file, first + static_cast<long>(records.size() / file.recordLength) - 1);
  WriteBytes(disk_, file, records, offset);
}

void FileTable::SetFieldIn(int handle, int fieldNo, std::string& records, long recordIndex,
                           std::string_view text) const {
  const OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  const auto& field = FieldOf(file, fieldNo);
  char* const start = records.data() + RecordStart(file, records, recordIndex) + field.offset;
  const std::string_view kept = text.substr(0, field.width);
  std::fill(std::copy(kept.begin(), kept.end(), start), start + field.width, ' ');
}

std::size_t FileTable::ByteCount(int handle) const {
  const OpenFile& file = Get(handle);
  RequireKind(file, OpenFile::Kind::kRecord);
  struct stat info {};
  if (::fstat(file.file.get(), &info) != 0) ThrowErrno(file.path.string());
  return static_cast<std::size_t>(info.st_size);
}

long FileTable::RecordCount(int handle) const {
  const std::size_t length = Get(handle).recordLength;
  return static_cast<long>((ByteCount(handle) + length - 1) / length);
}

void FileTable::Sync(int handle) {
  OpenFile& file = Get(handle);
  file.written = false;
  if (disk_.Flush(file.file.get()) != 0) ThrowErrno(file.path.string());
}

// A failed flush is not tried again: the kernel may already have dropped the
// data it could not write, and a second flush would report success.
void FileTable::Sync(std::initializer_list<int> handles) {
  for (const int handle : handles) {
    if (!IsOpen(handle)) continue;
    OpenFile& file = Get(handle);
    if (const int error = FlushIfWritten(file); error != 0)
      throw DosError(DosErrorFromErrno(error), file.path.string());
  }
}

int FileTable::FlushIfWritten(OpenFile& file) {
  if (!file.written) return 0;
  file.written = false;
  return disk_.Flush(file.file.get()) == 0 ? 0 : errno;
}

int FileTable::FlushCreatedFolders() {
  int firstError = 0;
  while (!createdIn_.empty()) {
    const std::filesystem::path folder = *createdIn_.begin();
    createdIn_.erase(createdIn_.begin());
    if (const int error = FlushFolderNames(disk_, folder); error != 0 && firstError == 0) firstError = error;
  }
  return firstError;
}

void FileTable::SyncChanged() {
  int firstError = 0;
  std::string failedPath;
  for (const std::unique_ptr<OpenFile>& file : open_) {
    if (!file) continue;
    const int error = FlushIfWritten(*file);
    if (error == 0 || firstError != 0) continue;
    firstError = error;
    failedPath = file->path.string();
  }
  if (const int error = FlushCreatedFolders(); error != 0 && firstError == 0) {
    firstError = error;
    failedPath = "folder";
  }
  if (firstError != 0) throw DosError::FromErrno(firstError, failedPath);
}

namespace {
// How often the lock is taken anew on the file a name has come to lead to,
// before another run that keeps replacing the file counts as using it.
constexpr int kMostLockAttempts = 8;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct stat StatusOf(int fd, const std::filesystem::path& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) ThrowErrno(path.string());
  return info;
}

// A name that leads nowhere, or cannot be looked at, leads to no open file;
// the open that follows reports why.
bool NameLeadsTo(const std::filesystem::path& path, const struct stat& file) {
  struct stat named {};
  return ::stat(path.c_str(), &named) == 0 && SameFile(named, file);
}
}  // namespace

// Another run's key-file rewrite renames a new file over the name and gives
// up its lock on the old one only when it ends: a lock taken then is on a
// file no name leads to any more, and everything written to it is lost. So
// the lock counts only once the name is seen to lead to the locked file;
// until then the handle follows the name to the file it leads to now.
void FileTable::Lock(int handle) {
  OpenFile& file = Get(handle);
  for (int attempt = 1;; ++attempt) {
    if (LockFileOf(file) && NameLeadsTo(file.path, StatusOf(file.file.get(), file.path))) return;
    if (attempt == kMostLockAttempts) {
      throw DosError(dos_error::kPermissionDenied,
                     file.path.string() + " is being replaced: another run holds the billing code");
    }
    Reopen(file);
  }
}

bool FileTable::LockedElsewhere(int handle) const {
  return disk_.LockedElsewhere(Get(handle).file.get()) == 1;
}

// False when the name no longer led to the handle's file at the lock's own open.
bool FileTable::LockFileOf(const OpenFile& file) {
  const struct stat wanted = StatusOf(file.file.get(), file.path);
  if (lock_ && SameFile(StatusOf(lock_->get(), file.path), wanted)) return true;
  auto lock = std::make_unique<DiskFile>(disk_, OpenRegularFile(disk_, file.path, O_RDWR));
  if (!SameFile(StatusOf(lock->get(), file.path), wanted)) return false;
  if (disk_.Lock(lock->get()) != 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      throw DosError(dos_error::kPermissionDenied,
                     file.path.string() + " is locked: another run holds the billing code");
    }
    ThrowErrno(file.path.string());
  }
  lock_ = std::move(lock);
  return true;
}

// The handle keeps its buffer and fields; what was written to the old file
// is where no name leads, so nothing of it is flushed.
void FileTable::Reopen(OpenFile& file) {
  DiskFile reopened(disk_, OpenRegularFile(disk_, file.path, O_RDWR));
  file.file.Swap(reopened);
  if (const int error = reopened.Close(); error != 0) {
    throw DosError::FromErrno(error, file.path.string());
  }
}

// Closing a handle that is not open is allowed, as in DOS: the dialogues close
// a handle before every open without knowing whether it is in use.
void FileTable::Close(int handle) {
  if (Find(handle) == nullptr) return;
  const std::unique_ptr<OpenFile> file = std::move(open_[static_cast<std::size_t>(handle)]);
  const int error = file->file.Close();
  if (error != 0) throw DosError::FromErrno(error, file->path.string());
}

void FileTable::CloseAll() {
  int firstError = 0;
  std::string failedPath;
  for (std::unique_ptr<OpenFile>& slot : open_) {
    if (!slot) continue;
    const std::unique_ptr<OpenFile> file = std::move(slot);
    const int flushError = FlushIfWritten(*file);
    const int closeError = file->file.Close();
    const int error = flushError != 0 ? flushError : closeError;
    if (error != 0 && firstError == 0) {
      firstError = error;
      failedPath = file->path.string();
    }
  }
  if (const int error = FlushCreatedFolders(); error != 0 && firstError == 0) {
    firstError = error;
    failedPath = "folder";
  }
  lock_.reset();
  if (firstError != 0) throw DosError::FromErrno(firstError, failedPath);
}

FileTable::FileTable(const DriveMap& drives, Disk& disk) : drives_(drives), disk_(disk) {}

}  // namespace custaddr
