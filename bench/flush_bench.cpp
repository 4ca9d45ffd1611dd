// What the flushes that make an operation last cost: each operation run
// through the whole module on a billing code of three clients, its flushes
// reaching the disk (argument 1) or not (argument 0). The difference between
// the two, less that of the opening alone, is the cost of the operation's
// flushes on the disk the temporary folder is on (TMPDIR).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

const std::string kLookUpJones = "\rACME\rLJONES\r";

void BM_Operation(benchmark::State& state, const std::string& keys, std::string_view sortFlag) {
  const bool realFlushes = state.range(0) == 1;
  int flushes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto harness = std::make_unique<Harness>();
    WriteBillingCode(*harness, "ACME", {"ADAMS", "JONES", "SMITH"}, sortFlag);
    harness->disk.SetRealFlushes(realFlushes);
    harness->Keys(keys);
    state.ResumeTiming();
    harness->Run();
    state.PauseTiming();
    flushes = harness->disk.Count(DiskCall::kFlush);
    harness.reset();
    state.ResumeTiming();
  }
  state.counters["flushes"] = flushes;
}

BENCHMARK_CAPTURE(BM_Operation, OpeningAlone, std::string("\rACME\r"), "S ")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operation, ChangeOfLine2, kLookUpJones + "22 Side Street\r", "S ")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operation, BalanceStored, kLookUpJones + "811234.5\r\r", "S ")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operation, Delete, kLookUpJones + "D", "S ")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operation, Erase, kLookUpJones + "EY", "S ")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operation, CommitOfANewClient, std::string("\rACME\raadams2\rAdams Two Ltd\r712.5\rq"),
                  "S ")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operation, RewriteOnLeaving, std::string("\rACME\rX"), "U ")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace custaddr::test
