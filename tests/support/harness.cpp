#include "support/harness.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace custaddr::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "custaddr-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TempFolder::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::Read(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in.good()) throw std::runtime_error("missing file " + std::string(name));
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool TempFolder::Exists(std::string_view name) const { return fs::exists(path_ / name); }

void TempFolder::Remove(std::string_view name) const { fs::remove(path_ / name); }

namespace {
DriveMap MapAllTo(const fs::path& folder) {
  DriveMap drives;
  drives.SetFolder(0, folder);
  return drives;
}

std::string ScreenText(const Screen& screen) {
  std::string all;
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::string text = screen.Row(row);
    text.erase(text.find_last_not_of(' ') + 1);
    all += text + "\n";
  }
  return all;
}
}  // namespace

std::string KeyWait::Text() const { return ScreenText(screen); }

unsigned char KeyWaitRecorder::WaitKey() {
  if (action_ && waits.size() == actionAt_) std::exchange(action_, nullptr)();
  waits.push_back({disk_.Journal().size(), screen_ != nullptr ? *screen_ : Screen()});
  return script_.WaitKey();
}

Harness::Harness(Disk& realDisk)
    : drives(MapAllTo(folder.path())),
      disk(realDisk),
      files(drives, disk),
      printer(printerPort),
      keys_(disk),
      console_(display_, keys_),
      module(console_, printer, files, ProgramFolders{folder.path() / "programs", folder.path() / "bin"}) {
  keys_.Watch(console_.screen());
  fs::create_directories(folder.path() / "programs");
}

void Harness::WriteDiskDrive(std::string_view lines) { folder.Write("DISKDRVE", lines); }

void Harness::AddProgram(std::string_view name) {
  const fs::path program = folder.path() / "programs" / name;
  std::ofstream(program) << "#!/bin/sh\nexit 0\n";
  fs::permissions(program, fs::perms::owner_all);
}

std::string Harness::Line(int row) {
  std::string text = Row(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int Harness::FindRow(std::string_view text) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (Row(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

int Harness::FindShownRow(std::string_view text) const {
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (display_.lastShown.Row(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

std::string Harness::Dump() {
  std::string all;
  for (int row = 1; row <= Screen::kRows; ++row) all += std::to_string(row) + "|" + Line(row) + "\n";
  return all;
}

}  // namespace custaddr::test
