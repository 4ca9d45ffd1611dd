#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "support/faulty_disk.h"

namespace custaddr::test {

// The files of one folder by name, with their bytes.
using FolderFiles = std::map<std::string, std::string>;

// The regular files of a folder (not its subfolders) as they are now, each
// with the id the disk's journal knows it by.
struct FolderSnapshot {
  std::filesystem::path folder;
  std::map<std::string, FaultyDisk::FileId> ids;
  FolderFiles files;
};
FolderSnapshot TakeSnapshot(FaultyDisk& disk, const std::filesystem::path& folder);

// One state of the folder that a power cut could leave.
struct PowerCutState {
  std::size_t cutAfter = 0;  // the journal entries that had happened
  std::string what;          // which unflushed changes reached the disk
  FolderFiles files;
};

// A file's data reaches the disk by 512-byte sectors, in any order, until it
// is flushed; the folder's names (files created, renamed, deleted) reach it in
// the order they were changed, until the folder is flushed. From the folder as
// it was before and the journal since, this gives the states a power cut could
// leave after each entry: every unflushed change kept, every one lost, the
// unflushed folder changes undone from each one on; of the unflushed writes,
// each whole or absent, every subset while they are few (six at most), and
// beyond that each one kept alone, each one lost alone and the first ones
// kept; and each write crossing a sector boundary torn there. States equal
// to one given before are left out.
std::vector<PowerCutState> PowerCutStates(const FolderSnapshot& before,
                                          std::span<const FaultyDisk::Entry> journal);

// The regular files of a folder (not its subfolders).
FolderFiles ReadFolder(const std::filesystem::path& folder);
// The states a power cut could leave once the whole journal has happened: one
// for each, when everything the journal holds has been flushed.
std::vector<PowerCutState> PowerCutStatesAtTheEnd(const FolderSnapshot& before,
                                                  std::span<const FaultyDisk::Entry> journal);

// Makes the folder hold exactly these files (subfolders stay as they are).
void WriteFolder(const FolderFiles& files, const std::filesystem::path& folder);

// A readable account of the journal, for failure messages.
std::string DescribeJournal(const FolderSnapshot& before, std::span<const FaultyDisk::Entry> journal);

}  // namespace custaddr::test
