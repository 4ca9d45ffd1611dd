// The entry screen's keys at the limits: 999 billing names, 10,000 address records.
#include <benchmark/benchmark.h>

#include <string>

#include "files/encoding.h"
#include "lookup/entry_screen.h"
#include "lookup/lookup_dialogue.h"
#include "lookup/removal.h"
#include "records/key_file.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

constexpr int kNames = 999;
constexpr int kAddressRecords = 10000;

// ACME with 999 names in name order; name n has key record n + 1, ageing
// record n + 2 and the address record `addressOf(n)` of an address file of
// 10,000 records.
template <typename AddressOf>
void WriteFullAcme(Harness& harness, AddressOf addressOf) {
  harness.WriteDiskDrive("B\r\n");
  harness.folder.Write("ACME.TOT", "");
  harness.folder.Write("ACME0.CDE", "");
  std::string key = KeyHeaderBytes(" 1000", kNames + 1, "S ");
  std::string ageing = AgeingHeaderBytes(" 1001", " 999", " 1") + ZeroRecord(96);
  for (int n = 1; n <= kNames; ++n) {
    key += KeyRecordBytes(NumberedClientName(n), addressOf(n), n + 2);
    ageing += EncodeDouble(n) + ZeroRecord(88);
  }
  std::string address = AddressHeaderBytes(" 10000", " 9999");
  for (int recordNo = 2; recordNo <= kAddressRecords; ++recordNo)
    address += AddressRecordBytes("ADDRESS " + std::to_string(recordNo));
  harness.folder.Write("ACME.KEY", key);
  harness.folder.Write("ACME.ADD", address);
  harness.folder.Write("ACME.AGE", ageing + ZeroRecord(96));
  harness.folder.Write("ACME.SUM", ZeroRecord(114));
}

// Opens ACME up to the module menu.
void OpenAcme(Harness& harness) {
  harness.Keys("\rACME\r");
  harness.Run();
}

// One SPACE on the entry screen: the step to the next position, then the key,
// address and ageing reads and the screen work of the entry shown there.
void BM_SpaceStep(benchmark::State& state) {
  Harness harness;
  WriteFullAcme(harness, [](int n) { return 2 + (n * 10) % (kAddressRecords - 1); });
  OpenAcme(harness);
  Module& module = harness.module;
  module.browse.currentPosition = 1;
  for (auto _ : state) {
    harness.Keys(" ");
    const Next next = ShowEntry(module);
    if (next.step != Step::kShowEntry) module.browse.currentPosition = 1;
  }
}
BENCHMARK(BM_SpaceStep)->Unit(benchmark::kMicrosecond);

// A look-up whose index must first be sorted: 999 names in reverse order, marked unsorted.
void BM_LookUpSortingUnsortedIndex(benchmark::State& state) {
  Harness harness;
  Module& module = harness.module;
  for (auto _ : state) {
    state.PauseTiming();
    NameIndex& index = module.clientFiles.nameIndex;
    index.indexSize = kNames;
    for (int position = 1; position <= kNames; ++position)
      index[position] = {NumberedClientName(kNames + 1 - position), position + 1};
    index.indexSortState = kUnsortedMark;
    module.answer = "client0998";
    module.screen().ClearScreen();
    state.ResumeTiming();
    benchmark::DoNotOptimize(LookUpName(module));
  }
  if (module.browse.currentPosition != 998) state.SkipWithError("name not found");
}
BENCHMARK(BM_LookUpSortingUnsortedIndex)->Unit(benchmark::kMicrosecond);

// E on an address that all 999 names share: 999 key records read, marked and
// written, their summary and ageing releases, the header and the sort.
void BM_EraseAddressSharedByAll(benchmark::State& state) {
  Harness harness;
  harness.disk.SetRealFlushes(true);  // its flushes cost what they cost on the disk
  WriteFullAcme(harness, [](int) { return 2; });
  const std::string keyFile = harness.folder.Read("ACME.KEY");
  const std::string addressFile = harness.folder.Read("ACME.ADD");
  const std::string ageingFile = harness.folder.Read("ACME.AGE");
  Module& module = harness.module;
  for (auto _ : state) {
    state.PauseTiming();
    harness.folder.Write("ACME.KEY", keyFile);
    harness.folder.Write("ACME.ADD", addressFile);
    harness.folder.Write("ACME.AGE", ageingFile);
    OpenAcme(harness);
    module.browse = {};
    module.browse.currentPosition = 500;
    module.browse.currentKeyRecord = 501;
    module.browse.currentAddressRecord = 2;
    module.clientFiles.files.ReadRecord(handle::kKey, 501);
    harness.Keys("Y");
    state.ResumeTiming();
    benchmark::DoNotOptimize(EraseAddress(module));
  }
  if (module.clientFiles.key.recordsInUse != 1) state.SkipWithError("names not removed");
}
BENCHMARK(BM_EraseAddressSharedByAll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace custaddr::test
