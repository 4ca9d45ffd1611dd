#include "support/power_cut.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

namespace custaddr::test {

namespace fs = std::filesystem;
using FileId = FaultyDisk::FileId;
using Entry = FaultyDisk::Entry;

namespace {

constexpr std::size_t kSector = 512;

struct PendingWrite {
  FileId file;
  off_t offset;
  std::string bytes;
};

struct FolderChange {
  DiskCall call;  // kOpen (a name created), kRename or kDelete
  std::string name;
  std::string to;
  FileId file;
};

// What part of one unflushed write reaches the disk.
struct WritePart {
  std::size_t from = 0;
  std::size_t to = 0;  // bytes [from, to) of the write
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Apply(std::string& content, off_t offset, std::string_view bytes) {
  const auto at = static_cast<std::size_t>(offset);
  if (content.size() < at + bytes.size()) content.resize(at + bytes.size(), '\0');
  content.replace(at, bytes.size(), bytes);
}

void ApplyChange(std::map<std::string, FileId>& names, const FolderChange& change) {
  switch (change.call) {
    case DiskCall::kOpen:
      names[change.name] = change.file;
      return;
    case DiskCall::kRename: {
      const auto it = names.find(change.name);
      if (it == names.end()) return;
      const FileId file = it->second;
      names.erase(it);
      names[change.to] = file;
      return;
    }
    case DiskCall::kDelete:
      names.erase(change.name);
      return;
    default:
      return;
  }
}

// The sector boundaries a write crosses, as offsets into its bytes.
std::vector<std::size_t> SectorSplits(const PendingWrite& write) {
  std::vector<std::size_t> splits;
  const auto start = static_cast<std::size_t>(write.offset);
  for (std::size_t boundary = (start / kSector + 1) * kSector; boundary < start + write.bytes.size();
       boundary += kSector) {
    splits.push_back(boundary - start);
  }
  return splits;
}

// The disk as the journal has changed it so far, flushed and not.
class SimulatedDisk {
 public:
  explicit SimulatedDisk(const FolderSnapshot& before) : folder_(before.folder) {
    for (const auto& [name, id] : before.ids) {
      names_[name] = id;
      durable_[id] = before.files.at(name);
    }
  }

  void Replay(const Entry& entry) {
    if (entry.call == DiskCall::kFlush && entry.file == 0) {
      if (entry.path != folder_) return;
      for (const FolderChange& change : changes_) ApplyChange(names_, change);
      changes_.clear();
      return;
    }
    if (entry.path.parent_path() != folder_) return;
    const std::string name = entry.path.filename().string();
    switch (entry.call) {
      case DiskCall::kWrite:
        writes_.push_back({entry.file, entry.offset, entry.bytes});
        return;
      case DiskCall::kFlush:
        FlushFile(entry.file);
        return;
      case DiskCall::kOpen:
        durable_.try_emplace(entry.file);
        changes_.push_back({DiskCall::kOpen, name, {}, entry.file});
        return;
      case DiskCall::kRename:
        changes_.push_back({DiskCall::kRename, name, entry.to.filename().string(), entry.file});
        return;
      case DiskCall::kDelete:
        changes_.push_back({DiskCall::kDelete, name, {}, entry.file});
        return;
      default:
        return;
    }
  }

  // The folder with the first `changesKept` unflushed folder changes and, of
  // each unflushed write, the part `parts` gives (none when it has no entry).
  FolderFiles State(std::size_t changesKept, const std::map<std::size_t, WritePart>& parts) const {
    std::map<std::string, FileId> names = names_;
    for (std::size_t i = 0; i < changesKept; ++i) ApplyChange(names, changes_[i]);
    std::map<FileId, std::string> contents = durable_;
    for (std::size_t i = 0; i < writes_.size(); ++i) {
      const auto part = parts.find(i);
      if (part == parts.end()) continue;
      const PendingWrite& write = writes_[i];
      const std::string_view bytes(write.bytes);
      Apply(contents[write.file], write.offset + static_cast<off_t>(part->second.from),
            bytes.substr(part->second.from, part->second.to - part->second.from));
    }
    FolderFiles files;
    for (const auto& [name, id] : names) files[name] = contents[id];
    return files;
  }

  std::map<std::size_t, WritePart> AllWrites() const {
    std::map<std::size_t, WritePart> parts;
    for (std::size_t i = 0; i < writes_.size(); ++i) parts[i] = {0, writes_[i].bytes.size()};
    return parts;
  }

  const std::vector<PendingWrite>& writes() const { return writes_; }
  std::size_t changeCount() const { return changes_.size(); }

 private:
  void FlushFile(FileId file) {
    std::vector<PendingWrite> kept;
    for (PendingWrite& write : writes_) {
      if (write.file == file) {
        Apply(durable_[file], write.offset, write.bytes);
      } else {
        kept.push_back(std::move(write));
      }
    }
    writes_ = std::move(kept);
  }

  fs::path folder_;
  std::map<std::string, FileId> names_;  // as flushed
  std::map<FileId, std::string> durable_;
  std::vector<FolderChange> changes_;  // not yet flushed, in order
  std::vector<PendingWrite> writes_;   // not yet flushed, in order
};

class StateCollector {
 public:
  void Add(std::size_t cutAfter, std::string what, FolderFiles files) {
    if (!seen_.insert(files).second) return;
    states_.push_back({cutAfter, std::move(what), std::move(files)});
  }
  std::vector<PowerCutState> Take() { return std::move(states_); }

 private:
  std::set<FolderFiles> seen_;
  std::vector<PowerCutState> states_;
};

// Up to this many unflushed writes, every subset of them is tried; beyond,
// each write kept alone, each lost alone and each run of the first ones kept.
constexpr std::size_t kEverySubsetUpTo = 6;

std::string WriteNumbers(const std::vector<std::size_t>& kept) {
  std::string text;
  for (const std::size_t i : kept) text += (text.empty() ? "" : ", ") + std::to_string(i + 1);
  return text;
}

// The disk keeps any of the unflushed writes, each whole or not at all,
// whatever the order they were made in.
void AddSubsetsOfWrites(const SimulatedDisk& disk, std::size_t cutAfter, StateCollector& states) {
  const std::size_t changes = disk.changeCount();
  const std::size_t count = disk.writes().size();
  const std::string at = "cut after entry " + std::to_string(cutAfter) + ": ";
  const auto add = [&](const std::vector<std::size_t>& kept) {
    std::map<std::size_t, WritePart> parts;
    for (const std::size_t i : kept) parts[i] = {0, disk.writes()[i].bytes.size()};
    states.Add(cutAfter, at + "of the unflushed writes only " + WriteNumbers(kept) + " kept",
               disk.State(changes, parts));
  };
  for (std::size_t i = 0; i < count; ++i) add({i});
  if (count <= kEverySubsetUpTo) {
    for (std::size_t mask = 1; mask + 1 < (std::size_t{1} << count); ++mask) {
      std::vector<std::size_t> kept;
      for (std::size_t i = 0; i < count; ++i) {
        if ((mask >> i & 1U) != 0) kept.push_back(i);
      }
      add(kept);
    }
    return;
  }
  std::vector<std::size_t> first;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    first.push_back(i);
    add(first);
  }
}

void AddStatesAt(const SimulatedDisk& disk, std::size_t cutAfter, StateCollector& states) {
  const std::size_t changes = disk.changeCount();
  const std::map<std::size_t, WritePart> all = disk.AllWrites();
  const std::string at = "cut after entry " + std::to_string(cutAfter) + ": ";
  states.Add(cutAfter, at + "every change kept", disk.State(changes, all));
  states.Add(cutAfter, at + "every unflushed write lost", disk.State(changes, {}));
  for (std::size_t kept = 0; kept < changes; ++kept) {
    const std::string undone =
        "folder changes from the " + std::to_string(kept + 1) + ". unflushed one undone";
    states.Add(cutAfter, at + undone, disk.State(kept, all));
    states.Add(cutAfter, at + undone + ", every unflushed write lost", disk.State(kept, {}));
  }
  const std::vector<PendingWrite>& writes = disk.writes();
  AddSubsetsOfWrites(disk, cutAfter, states);
  for (std::size_t i = 0; i < writes.size(); ++i) {
    std::map<std::size_t, WritePart> parts = all;
    parts.erase(i);
    const std::string write = "unflushed write " + std::to_string(i + 1);
    states.Add(cutAfter, at + write + " lost", disk.State(changes, parts));
    for (const std::size_t split : SectorSplits(writes[i])) {
      parts[i] = {0, split};
      states.Add(cutAfter, at + write + " torn: " + std::to_string(split) + " bytes kept",
                 disk.State(changes, parts));
      parts[i] = {split, writes[i].bytes.size()};
      states.Add(cutAfter, at + write + " torn: its first " + std::to_string(split) + " bytes lost",
                 disk.State(changes, parts));
    }
  }
}

}  // namespace

FolderSnapshot TakeSnapshot(FaultyDisk& disk, const fs::path& folder) {
  FolderSnapshot snapshot{folder, {}, {}};
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    snapshot.ids[name] = disk.FileAt(entry.path());
    snapshot.files[name] = ReadWhole(entry.path());
  }
  return snapshot;
}

std::vector<PowerCutState> PowerCutStates(const FolderSnapshot& before, std::span<const Entry> journal) {
  SimulatedDisk disk(before);
  StateCollector states;
  AddStatesAt(disk, 0, states);
  for (std::size_t i = 0; i < journal.size(); ++i) {
    disk.Replay(journal[i]);
    AddStatesAt(disk, i + 1, states);
  }
  return states.Take();
}

std::vector<PowerCutState> PowerCutStatesAtTheEnd(const FolderSnapshot& before,
                                                  std::span<const Entry> journal) {
  SimulatedDisk disk(before);
  for (const Entry& entry : journal) disk.Replay(entry);
  StateCollector states;
  AddStatesAt(disk, journal.size(), states);
  return states.Take();
}

FolderFiles ReadFolder(const fs::path& folder) {
  FolderFiles files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadWhole(entry.path());
  }
  return files;
}

void WriteFolder(const FolderFiles& files, const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && !files.contains(entry.path().filename().string()))
      fs::remove(entry.path());
  }
  for (const auto& [name, bytes] : files) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

std::string DescribeJournal(const FolderSnapshot& before, std::span<const Entry> journal) {
  std::ostringstream text;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    const Entry& entry = journal[i];
    const std::string name = entry.path == before.folder ? "the folder" : entry.path.filename().string();
    text << i + 1 << ". " << DiskCallName(entry.call) << " " << name;
    if (entry.call == DiskCall::kRename) text << " -> " << entry.to.filename().string();
    if (entry.call == DiskCall::kWrite)
      text << " at " << entry.offset << ", " << entry.bytes.size() << " bytes";
    text << "\n";
  }
  return text.str();
}

}  // namespace custaddr::test
