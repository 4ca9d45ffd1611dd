// The check and the export of a billing code at the limits (999 names,
// 10,000 address records) beside the module's own opening of it; the import
// of its 999 clients into a new billing code and into one whose address file
// holds 9,000 removed records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "startup/run_module.h"
#include "startup/tool_commands.h"
#include "support/client_fixture.h"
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

// NEWCO with its set-up files and, for `removed`, client files whose address
// file holds 9,000 removed records and whose key file holds no name.
void WriteImportTarget(Harness& harness, bool removed) {
  for (const std::string_view extension : {".ADD", ".KEY", ".AGE", ".SUM"})
    std::filesystem::remove(harness.folder.path() / ("NEWCO" + std::string(extension)));
  harness.folder.Write("NEWCO.TOT", "");
  harness.folder.Write("NEWCO0.CDE", "");
  if (!removed) return;
  constexpr int kRemoved = 9000;
  std::string address = AddressHeaderBytes(" " + std::to_string(kRemoved + 1), " 0");
  for (int i = 0; i < kRemoved; ++i) address += AddressRecordBytes("||||||||.|||");
  harness.folder.Write("NEWCO.ADD", address);
  harness.folder.Write("NEWCO.KEY", KeyHeaderBytes(" 1", 1, "S "));
  harness.folder.Write("NEWCO.AGE", AgeingHeaderBytes(" 2", " 0", " 1") + ZeroRecord(96));
  harness.folder.Write("NEWCO.SUM", ZeroRecord(114));
}

// The import of ACME's 999 clients (its export) into NEWCO, the files
// flushed to the disk of TMPDIR: from CSV (0) or vCards (1), into a new
// billing code (0) or one with 9,000 removed address records (1).
void BM_ImportOf999Clients(benchmark::State& state) {
  Harness harness;
  WriteBillingCodeAtTheLimits(harness.folder);
  harness.WriteDiskDrive("B\r\n");
  const bool vcard = state.range(0) == 1;
  const bool removed = state.range(1) == 1;
  const std::optional<BillingCodeView> view =
      ReadSteadyView([&] { return ReadBillingCodeView(harness.drives, "B", "ACME"); });
  const ClientList list = CollectClients(view->files);
  const std::string input = vcard ? ExportVcards(list, "ACME") : ExportCsv(list);
  const ImportRequest request{vcard ? ImportFormat::kVcard : ImportFormat::kCsv, "NEWCO", "-", false};
  for (auto _ : state) {
    state.PauseTiming();
    WriteImportTarget(harness, removed);
    std::istringstream in(input);
    std::ostringstream err;
    state.ResumeTiming();
    if (RunImport(harness.drives, request, in, err) != 0) state.SkipWithError(err.str().c_str());
  }
}
BENCHMARK(BM_ImportOf999Clients)
    ->ArgNames({"vcard", "removed"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace custaddr::test
