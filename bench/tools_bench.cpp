// The check and the export of a billing code at the limits (999 names,
// 10,000 address records) beside the module's own opening of it.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "startup/run_module.h"
#include "support/harness.h"
#include "support/limits_fixture.h"
#include "tools/client_export.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

// Start-up with ACME on the command line up to the look-up prompt, where the
// scripted keys run out.
void BM_ModuleOpensBillingCodeAtTheLimits(benchmark::State& state) {
  Harness files;
  WriteBillingCodeAtTheLimits(files.folder);
  for (auto _ : state) {
    Harness harness;
    harness.drives.SetFolder(0, files.folder.path());
    harness.module.commandTail = "ACME";
    harness.Run();
    if (harness.module.clientFiles.nameIndex.indexSize != kNamesAtTheLimits)
      state.SkipWithError("billing code not opened");
  }
}
BENCHMARK(BM_ModuleOpensBillingCodeAtTheLimits)->Unit(benchmark::kMillisecond);

void BM_CheckBillingCodeAtTheLimits(benchmark::State& state) {
  Harness harness;
  WriteBillingCodeAtTheLimits(harness.folder);
  for (auto _ : state) {
    const CheckReport report = CheckBillingCode(harness.drives, "B", "ACME");
    if (!report.Clean() || report.billingNames != kNamesAtTheLimits)
      state.SkipWithError("the full billing code is not clean");
  }
}
BENCHMARK(BM_CheckBillingCodeAtTheLimits)->Unit(benchmark::kMillisecond);

void BM_ExportAtTheLimits(benchmark::State& state) {
  Harness harness;
  WriteBillingCodeAtTheLimits(harness.folder);
  const bool csv = state.range(0) == 0;
  for (auto _ : state) {
    const std::optional<BillingCodeView> view =
        ReadSteadyView([&] { return ReadBillingCodeView(harness.drives, "B", "ACME"); });
    if (!view) {
      state.SkipWithError("the files kept changing");
      break;
    }
    const ClientList list = CollectClients(view->files);
    const std::string text = csv ? ExportCsv(list) : ExportVcards(list, "ACME");
    benchmark::DoNotOptimize(text.data());
    if (list.clients.size() != kNamesAtTheLimits) state.SkipWithError("not every client exported");
  }
}
BENCHMARK(BM_ExportAtTheLimits)->ArgName("vcard")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace custaddr::test
