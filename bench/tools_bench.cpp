// The check and the export of a billing code at the limits (999 names,
// 10,000 address records) beside the module's own opening of it.
#include <benchmark/benchmark.h>

#include <string>

#include "startup/run_module.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "tools/client_export.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

constexpr int kNames = 999;
constexpr int kAddressTopRecord = 10000;

// Key record k holds name number 1000 - k (reverse name order, marked
// unsorted) and address record 10 * (k - 1); the other address records are
// there too, as a file of long use has them.
void WriteFullBillingCode(Harness& harness) {
  harness.WriteDiskDrive("B\r\n");
  harness.folder.Write("ACME.TOT", "");
  harness.folder.Write("ACME0.CDE", "");
  std::string key = KeyHeaderBytes(" 1000", kNames + 1, "U ");
  std::string ageing = AgeingHeaderBytes(" 1001", " 999", " 1") + ZeroRecord(96);
  for (int recordNo = 2; recordNo <= kNames + 1; ++recordNo) {
    key += KeyRecordBytes(NumberedClientName(kNames + 2 - recordNo), 10 * (recordNo - 1), recordNo + 1);
    ageing += ZeroRecord(96);
  }
  std::string address = AddressHeaderBytes(" 10000", " 9999");
  for (int recordNo = 2; recordNo <= kAddressTopRecord; ++recordNo) {
    address += AddressRecordBytes("ADDRESS " + std::to_string(recordNo));
  }
  harness.folder.Write("ACME.KEY", key);
  harness.folder.Write("ACME.ADD", address);
  harness.folder.Write("ACME.AGE", ageing);
  harness.folder.Write("ACME.SUM", ZeroRecord(114));
}

// Start-up with ACME on the command line up to the module menu, where the
// scripted keys run out.
void BM_ModuleOpensBillingCodeAtTheLimits(benchmark::State& state) {
  Harness files;
  WriteFullBillingCode(files);
  for (auto _ : state) {
    Harness harness;
    harness.drives.SetFolder(0, files.folder.path());
    harness.module.commandTail = "ACME";
    harness.Run();
    if (harness.module.nameIndex.indexSize != kNames) state.SkipWithError("billing code not opened");
  }
}
BENCHMARK(BM_ModuleOpensBillingCodeAtTheLimits)->Unit(benchmark::kMillisecond);

void BM_CheckBillingCodeAtTheLimits(benchmark::State& state) {
  Harness harness;
  WriteFullBillingCode(harness);
  for (auto _ : state) {
    const CheckReport report = CheckBillingCode(harness.drives, "B", "ACME");
    if (!report.Clean() || report.billingNames != kNames)
      state.SkipWithError("the full billing code is not clean");
  }
}
BENCHMARK(BM_CheckBillingCodeAtTheLimits)->Unit(benchmark::kMillisecond);

void BM_ExportAtTheLimits(benchmark::State& state) {
  Harness harness;
  WriteFullBillingCode(harness);
  const bool csv = state.range(0) == 0;
  for (auto _ : state) {
    const ClientList list = CollectClients(ReadClientFileBytes(harness.drives, "B", "ACME"));
    const std::string text = csv ? ExportCsv(list) : ExportVcards(list, "ACME");
    benchmark::DoNotOptimize(text.data());
    if (list.clients.size() != kNames) state.SkipWithError("not every client exported");
  }
}
BENCHMARK(BM_ExportAtTheLimits)->ArgName("vcard")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace custaddr::test
