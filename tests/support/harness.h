#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/printer.h"
#include "files/chain.h"
#include "files/drive_map.h"
#include "files/file_table.h"
#include "run/module.h"
#include "startup/run_module.h"
#include "support/faulty_disk.h"

namespace custaddr::test {

// A temporary folder that is removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file of exactly these bytes.
  void Write(std::string_view name, std::string_view bytes) const;
  // The bytes of a file; std::runtime_error (failing the test) when it is missing.
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  void Remove(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Draws nothing; keeps the screen it was shown last.
class NullDisplay : public Display {
 public:
  void Show(const Screen& screen) override {
    ++shows;
    lastShown = screen;
  }
  int shows = 0;
  Screen lastShown;  // what the operator sees
};

// The captured printer, with a hook that runs before each write reaches it:
// a test looks at the screen then, or raises a printer error.
class HookedPrinterPort : public CapturePrinterPort {
 public:
  void Write(std::string_view bytes) override {
    if (onWrite) onWrite(bytes);
    CapturePrinterPort::Write(bytes);
  }
  std::function<void(std::string_view)> onWrite;
};

// What the operator saw at a key wait, and how far the disk's journal had got by then.
struct KeyWait {
  std::size_t journalLength = 0;
  Screen screen;
  // The rows, trimmed and joined with line ends.
  std::string Text() const;
};

// Scripted keys that note every wait for a key, the last one (when the keys
// have run out) included.
class KeyWaitRecorder : public KeySource {
 public:
  explicit KeyWaitRecorder(const FaultyDisk& disk) : disk_(disk) {}
  void Watch(const Screen& screen) { screen_ = &screen; }
  void Add(std::string_view keys) { script_.Add(keys); }
  void AddHold() { script_.AddHold(); }
  void AddIdlePolls(int count) { script_.AddIdlePolls(count); }
  void AtWait(std::size_t waitNo, std::function<void()> action) {
    actionAt_ = waitNo;
    action_ = std::move(action);
  }
  unsigned char WaitKey() override;
  std::optional<unsigned char> PollKey() override { return script_.PollKey(); }
  std::vector<KeyWait> waits;

 private:
  const FaultyDisk& disk_;
  const Screen* screen_ = nullptr;
  ScriptedKeys script_;
  std::size_t actionAt_ = 0;
  std::function<void()> action_;
};

// The module on a temporary folder that is both the current folder and every
// drive, with scripted keys, no terminal and a captured printer. Sibling
// programs are looked for in the folder's "programs" subfolder.
class Harness {
 public:
  // The disk under the faulty one: the host's, or one that leaves out the
  // flushes where a test runs thousands of dialogues.
  explicit Harness(Disk& realDisk = TheSystemDisk());

  // Writes DISKDRVE with these lines.
  void WriteDiskDrive(std::string_view lines = "B\r\n");
  // Places an executable stand-in for a sibling program.
  void AddProgram(std::string_view name);
  void Keys(std::string_view keys) { keys_.Add(keys); }
  // Keys typed only when the program next waits for a key: polls before then find none.
  void KeysAtNextWait(std::string_view keys) {
    keys_.AddHold();
    keys_.Add(keys);
  }
  // Polls that find no key, before the keys added next.
  void IdlePolls(int count) { keys_.AddIdlePolls(count); }
  Outcome Run() { return RunModule(module); }

  Screen& screen() { return console_.screen(); }
  // The screen as last drawn for the operator.
  const Screen& Shown() const { return display_.lastShown; }
  const NullDisplay& display() const { return display_; }
  // The row of the screen last drawn holding this text first, or 0.
  int FindShownRow(std::string_view text) const;
  std::string Row(int row) { return screen().Row(row); }
  // The row with its trailing blanks removed.
  std::string Line(int row);
  // The row holding this text first, or 0.
  int FindRow(std::string_view text);
  // Every row, trimmed and joined with line ends, for failure messages.
  std::string Dump();
  // The key waits so far, in order.
  const std::vector<KeyWait>& KeyWaits() const { return keys_.waits; }
  // Runs the action at the wait for the key after the first `keysRead` keys,
  // before that wait is noted: a test looks at the files or arms a fault
  // there, in the middle of a run.
  void AtKeyWait(std::size_t keysRead, std::function<void()> action) {
    keys_.AtWait(keysRead, std::move(action));
  }

  TempFolder folder;
  DriveMap drives;
  // The disk every file call of the module goes through; a test arms its faults.
  FaultyDisk disk;
  FileTable files;
  HookedPrinterPort printerPort;
  Printer printer;

 private:
  KeyWaitRecorder keys_;
  NullDisplay display_;
  Console console_;

 public:
  Module module;
};

}  // namespace custaddr::test
