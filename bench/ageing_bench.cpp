// The compaction at its limit: 999 clients whose ageing records lie spread
// over an ageing file of twice that length, half of it released.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

#include "ageing/ageing_compaction.h"
#include "ageing/ageing_file.h"
#include "records/key_file.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/one_record_forms.h"

namespace custaddr::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 999;
constexpr int kOldRecords = 2 * kClients + 2;

// Appending, not "text" + std::to_string(n): GCC 12 warns falsely on that form in optimised builds.
std::string Numbered(std::string_view prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

std::string KeyFile() {
  std::string bytes = KeyHeaderBytes(" 1000", kClients + 1, "S ");
  for (int i = 0; i < kClients; ++i) {
    bytes += KeyRecordBytes(Numbered("CLIENT", i), i + 2, 3 + 2 * i);
  }
  return bytes;
}

std::string AgeingFile() {
  const std::string header = Padded(Numbered(" ", kOldRecords), 8) + Padded(Numbered(" ", kClients), 8) +
                             Padded(" 1", 8) + ZeroRecord(72);
  std::string bytes = header + ZeroRecord(96);
  for (int recordNo = 3; recordNo <= kOldRecords; ++recordNo)
    bytes += Padded(Numbered("CLIENT ", recordNo), 96);
  return bytes;
}

// The module on a temporary folder as every drive, with its files on the
// system's disk itself: the harness's disk keeps a journal of every write,
// which would weigh on the one-record form most.
struct ModuleOnSystemDisk {
  ModuleOnSystemDisk() {
    drives.SetFolder(0, folder.path());
    module.clientFiles.dataDrive = "B";
    module.clientFiles.billingCodeName = "ACME";
  }

  TempFolder folder;
  DriveMap drives;
  FileTable files{drives};
  NullDisplay display;
  ScriptedKeys keys;
  Console console{display, keys};
  CapturePrinterPort printerPort;
  Printer printer{printerPort};
  Module module{console, printer, files, ProgramFolders{folder.path(), folder.path()}};
};

// The files as the start-up leaves them just before the compaction: the key
// header read, the ageing file open with its header in the buffer.
void PrepareDueFiles(ModuleOnSystemDisk& run, const std::string& key, const std::string& ageing) {
  Module& module = run.module;
  run.files.CloseAll();
  run.folder.Write("ACME.KEY", key);
  run.folder.Write("ACME.AGE", ageing);
  OpenKeyFile(module.clientFiles);
  ReadKeyHeader(module.clientFiles);
  run.files.OpenRecordFile(handle::kAgeing, module.clientFiles.ClientFile(".AGE"), kAgeingRecordLength);
  DefineAgeingFields(module.clientFiles, handle::kAgeing);
  run.files.ReadRecord(handle::kAgeing, 1);
}

template <typename Compaction>
Clock::duration TimeOf(ModuleOnSystemDisk& run, const std::string& key, const std::string& ageing,
                       Compaction compaction) {
  PrepareDueFiles(run, key, ageing);
  const auto start = Clock::now();
  compaction(run.module);
  return Clock::now() - start;
}

// The compaction with its copy read and written in whole blocks, up to and
// with the re-opening that renumbers the key records; the flushes of the
// swap included. "one_record_form_per_block_form" is how many times longer
// the same work takes with one disk call per record, timed in the same run.
void BM_CompactAgeingFile999Clients(benchmark::State& state) {
  ModuleOnSystemDisk blocks;
  ModuleOnSystemDisk oneByOne;
  const std::string key = KeyFile();
  const std::string ageing = AgeingFile();
  Clock::duration blockTime{};
  Clock::duration oneByOneTime{};
  for (auto _ : state) {
    const Clock::duration block = TimeOf(
        blocks, key, ageing, [](Module& module) { CompactAgeingFile(module.clientFiles, module.notices); });
    blockTime += block;
    oneByOneTime += TimeOf(oneByOne, key, ageing, CompactAgeingFileOneByOne);
    state.SetIterationTime(std::chrono::duration<double>(block).count());
  }
  if (blocks.module.clientFiles.ageing.lastUsedRecord != kClients + 2 ||
      blocks.folder.Read("ACME.AGE") != oneByOne.folder.Read("ACME.AGE")) {
    state.SkipWithError("the compaction did not finish as the one-record form does");
  }
  state.counters["one_record_form_per_block_form"] =
      std::chrono::duration<double>(oneByOneTime) / std::chrono::duration<double>(blockTime);
}
BENCHMARK(BM_CompactAgeingFile999Clients)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace custaddr::test
