// Adding the 999th billing name to a key file of 998: the billing-name prompt
// with its existence check over the whole index, and the writing of the client.
#include <benchmark/benchmark.h>

#include <string>

#include "adding/add_billing_names.h"
#include "adding/adding_fixture.h"
#include "adding/commit_new_client.h"
#include "adding/new_address.h"
#include "index/name_search.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

constexpr int kNames = 998;

// ACME opened with 998 names, at the module menu.
void OpenFullAcme(Harness& harness) {
  WriteManyNames(harness, kNames);
  harness.Keys("\rACME\r");
  harness.Run();
}

// A name absent from the index: every entry is compared.
void BM_ExistenceCheckOf998Names(benchmark::State& state) {
  Harness harness;
  OpenFullAcme(harness);
  const std::string absent = Padded("ZZZ", 12);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ScanNameIndex(harness.module.clientFiles.nameIndex, harness.module.browse.currentPosition, absent));
  if (harness.module.clientFiles.nameIndex.indexSize != kNames) state.SkipWithError("index not loaded");
}
BENCHMARK(BM_ExistenceCheckOf998Names)->Unit(benchmark::kMicrosecond);

// From the typed name to the entry screen: the checks and the new address record.
void BM_BillingNamePromptAt998Names(benchmark::State& state) {
  Harness harness;
  OpenFullAcme(harness);
  for (auto _ : state) {
    state.PauseTiming();
    harness.Keys("LAST\r");
    state.ResumeTiming();
    benchmark::DoNotOptimize(AddBillingNames(harness.module));
  }
  if (harness.module.addState.newBillingName != Padded("LAST", 12)) state.SkipWithError("name not taken");
}
BENCHMARK(BM_BillingNamePromptAt998Names)->Unit(benchmark::kMicrosecond);

// The five writes of the client; the key file is put back to 998 names each time.
void BM_CommitNewClientAt998Names(benchmark::State& state) {
  Harness harness;
  harness.disk.SetRealFlushes(true);  // its flushes cost what they cost on the disk
  OpenFullAcme(harness);
  Module& module = harness.module;
  module.addState.newBillingName = Padded("LAST", 12);
  module.addState.newKeyRecord = {std::string(32, ' '), "0"};
  TakeNewAddress(module);
  const KeyFileState full = module.clientFiles.key;
  for (auto _ : state) {
    state.PauseTiming();
    module.clientFiles.key = full;
    module.clientFiles.nameIndex.indexSize = kNames;
    state.ResumeTiming();
    CommitNewClient(module);
  }
  if (module.clientFiles.key.topRecord != 1000) state.SkipWithError("client not written");
}
BENCHMARK(BM_CommitNewClientAt998Names)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace custaddr::test
