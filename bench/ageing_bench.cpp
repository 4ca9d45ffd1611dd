// The compaction at its limit: 999 clients whose ageing records lie spread
// over an ageing file of twice that length, half of it released.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "ageing/ageing_compaction.h"
#include "ageing/ageing_file.h"
#include "records/key_file.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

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

void BM_CompactAgeingFile999Clients(benchmark::State& state) {
  Harness harness;
  harness.disk.SetRealFlushes(true);  // its flushes cost what they cost on the disk
  Module& module = harness.module;
  module.dataDrive = "B";
  module.billingCodeName = "ACME";
  const std::string key = KeyFile();
  const std::string ageing = AgeingFile();
  for (auto _ : state) {
    state.PauseTiming();
    harness.files.CloseAll();
    harness.folder.Write("ACME.KEY", key);
    harness.folder.Write("ACME.AGE", ageing);
    OpenKeyFile(module);
    ReadKeyHeader(module);
    harness.files.OpenRecordFile(handle::kAgeing, module.ClientFile(".AGE"), kAgeingRecordLength);
    DefineAgeingFields(module, handle::kAgeing);
    state.ResumeTiming();

    CompactAgeingFile(module);
  }
  if (module.ageing.lastUsedRecord != kClients + 2) state.SkipWithError("the compaction did not finish");
}
BENCHMARK(BM_CompactAgeingFile999Clients)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace custaddr::test
