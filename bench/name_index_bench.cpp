// The worst cases of leaving a billing code name: a full index in reverse
// name order, and the rewrite of a full key file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "index/key_file_rewrite.h"
#include "index/sort_name_index.h"
#include "records/key_file.h"
#include "support/client_fixture.h"
#include "support/exchange_sort.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

constexpr int kNames = 999;

// Key record r + 1 holds name number kNames + 1 - r, so record order is reverse name order.
void LoadReverseIndex(NameIndex& index) {
  index.indexSize = kNames;
  for (int position = 1; position <= kNames; ++position) {
    index[position] = {NumberedClientName(kNames + 1 - position), position + 1};
  }
  index.indexSortState = 'U';
}

void BM_SortNameIndexReverseOrder(benchmark::State& state) {
  Harness harness;
  for (auto _ : state) {
    state.PauseTiming();
    LoadReverseIndex(harness.module.clientFiles.nameIndex);
    state.ResumeTiming();
    SortNameIndex(harness.module.clientFiles.nameIndex, harness.module.notices);
  }
  if (harness.module.clientFiles.nameIndex[1].indexName != NumberedClientName(1))
    state.SkipWithError("index not sorted");
}
BENCHMARK(BM_SortNameIndexReverseOrder)->Unit(benchmark::kMicrosecond);

// The sort against the exchange sort it must agree with, in the same run;
// "exchange_per_sort" is how many times longer the exchange takes. The
// exchange sort takes about a thousand times as long, so it runs once per
// measurement, not once per sort.
void BM_SortNameIndexAgainstExchangeSort(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Harness harness;
  NameIndex reference;
  LoadReverseIndex(reference);
  const auto exchangeStart = Clock::now();
  ExchangeSort(reference);
  const Clock::duration exchangeTime = Clock::now() - exchangeStart;
  Clock::duration sortTime{};
  long sorts = 0;
  for (auto _ : state) {
    LoadReverseIndex(harness.module.clientFiles.nameIndex);
    const auto start = Clock::now();
    SortNameIndex(harness.module.clientFiles.nameIndex, harness.module.notices);
    const auto sorted = Clock::now();
    sortTime += sorted - start;
    ++sorts;
    state.SetIterationTime(std::chrono::duration<double>(sorted - start).count());
  }
  if (harness.module.clientFiles.nameIndex.entries != reference.entries)
    state.SkipWithError("the sorts disagree");
  state.counters["exchange_per_sort"] =
      std::chrono::duration<double>(exchangeTime) /
      (std::chrono::duration<double>(sortTime) / static_cast<double>(sorts));
}
BENCHMARK(BM_SortNameIndexAgainstExchangeSort)->UseManualTime()->Unit(benchmark::kMicrosecond);

std::string UnsortedKeyFile() {
  std::string bytes = KeyHeaderBytes(" 1000", kNames + 1, "U ");
  for (int recordNo = 2; recordNo <= kNames + 1; ++recordNo) {
    bytes += KeyRecordBytes(NumberedClientName(kNames + 2 - recordNo), recordNo, recordNo + 1);
  }
  return bytes;
}

// Sorting is done outside the timing: this measures the copy to TMPFLE, the
// flush and the replacement of the key file.
void BM_RewriteKeyFileOfFullIndex(benchmark::State& state) {
  Harness harness;
  harness.disk.SetRealFlushes(true);  // its flushes cost what they cost on the disk
  harness.module.clientFiles.dataDrive = "B";
  harness.module.clientFiles.billingCodeName = "ACME";
  const std::string keyFile = UnsortedKeyFile();
  for (auto _ : state) {
    state.PauseTiming();
    harness.folder.Write("ACME.KEY", keyFile);
    OpenKeyFile(harness.module.clientFiles);
    LoadReverseIndex(harness.module.clientFiles.nameIndex);
    SortNameIndex(harness.module.clientFiles.nameIndex, harness.module.notices);
    state.ResumeTiming();
    RewriteKeyFile(harness.module.clientFiles, harness.module.notices);
  }
  if (harness.folder.Read("ACME.KEY").size() != keyFile.size()) state.SkipWithError("key file not rewritten");
}
BENCHMARK(BM_RewriteKeyFileOfFullIndex)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace custaddr::test
