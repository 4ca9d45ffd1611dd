#include "client_files_input.h"

#include <algorithm>

#include "demo/demo_clients.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/unflushed_disk.h"

namespace custaddr::fuzz {

namespace {

constexpr std::size_t kLengthCount = 4;
constexpr std::size_t kKeyRecordLength = 57;
// Room for every entry the name index can hold, and a pass beyond.
constexpr std::size_t kMostEntries = 1002;

std::size_t LengthAt(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8U;
}

std::string Take(std::string_view& rest, std::size_t length) {
  const std::string_view taken = rest.substr(0, std::min(length, rest.size()));
  rest.remove_prefix(taken.size());
  return std::string(taken);
}

void PutLength(std::string& bytes, std::size_t length) {
  bytes.push_back(static_cast<char>(length & 0xFFU));
  bytes.push_back(static_cast<char>((length >> 8U) & 0xFFU));
}

// "/" and RETURN show the first entry; for each entry its balance screen (8),
// left with SPACE, then SPACE for the next one.
std::string BrowseEveryEntry(const ClientFilesInput& input) {
  const std::size_t entries = std::min(input.key.size() / kKeyRecordLength, kMostEntries) + 1;
  std::string keys = "/\r";
  for (std::size_t entry = 0; entry < entries; ++entry) keys += "8  ";
  return keys + "\rX";
}

ClientFilesInput FromHarness(const test::Harness& harness, std::string_view code) {
  const std::string base(code);
  return {harness.folder.Read("DISKDRVE"), harness.folder.Read(base + ".ADD"),
          harness.folder.Read(base + ".KEY"), harness.folder.Read(base + ".SUM"),
          harness.folder.Read(base + ".AGE")};
}

}  // namespace

ClientFilesInput ClientFilesInput::Decode(std::string_view bytes) {
  std::size_t lengths[kLengthCount] = {};
  for (std::size_t i = 0; i < kLengthCount; ++i)
    lengths[i] = 2 * i + 1 < bytes.size() ? LengthAt(bytes, 2 * i) : 0;
  std::string_view rest = bytes.substr(std::min(bytes.size(), 2 * kLengthCount));
  ClientFilesInput input;
  input.diskDrive = Take(rest, lengths[0]);
  input.address = Take(rest, lengths[1]);
  input.key = Take(rest, lengths[2]);
  input.summary = Take(rest, lengths[3]);
  input.ageing = std::string(rest);
  return input;
}

std::string ClientFilesInput::Encode() const {
  std::string bytes;
  for (const std::string* file : {&diskDrive, &address, &key, &summary}) PutLength(bytes, file->size());
  return bytes + diskDrive + address + key + summary + ageing;
}

void RunClientFilesInput(const ClientFilesInput& input) {
  test::UnflushedDisk disk;
  test::Harness harness(disk);
  harness.folder.Write("DISKDRVE", input.diskDrive);
  harness.folder.Write("FZ.ADD", input.address);
  harness.folder.Write("FZ.KEY", input.key);
  harness.folder.Write("FZ.SUM", input.summary);
  harness.folder.Write("FZ.AGE", input.ageing);
  harness.AddProgram("ZENTRA");
  harness.module.commandTail = "FZ";
  harness.Keys(BrowseEveryEntry(input));
  harness.Run();
}

std::vector<ClientFilesInput> SeedInputs() {
  std::vector<ClientFilesInput> seeds;
  {
    test::Harness harness;
    test::WriteBillingCode(harness, "FZ", {"SMITH", "JONES", "ADAMS"}, "S ");
    seeds.push_back(FromHarness(harness, "FZ"));
  }
  {
    // Unsorted, with a removed name and a dotted name sharing its base's address.
    test::Harness harness;
    test::WriteBillingCode(harness, "FZ", {"WEST", "||||||||.|||", "EAST", "EAST.2"}, "U ");
    ClientFilesInput input = FromHarness(harness, "FZ");
    input.key.replace(4 * kKeyRecordLength + 12, 2, test::Int16(4));
    input.diskDrive = "B\r\n14\r\n0\r\n";
    seeds.push_back(input);
  }
  {
    test::Harness harness;
    harness.WriteDiskDrive("B\r\n");
    WriteDemoClients(harness.module.clientFiles);
    harness.files.CloseAll();
    seeds.push_back(FromHarness(harness, "DEMO"));
  }
  // A key file alone: the other files are made on opening.
  seeds.push_back(
      {"B\r\n", "", test::KeyHeaderBytes(" 2", 2, "S ") + test::KeyRecordBytes("SOLO", 2, 3), "", ""});
  return seeds;
}

}  // namespace custaddr::fuzz
