// The printouts at their limit, into a printer file: 999 billing names, and
// 999 clients in form E. Each reports the write calls one printout makes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ageing/ageing_file.h"
#include "ageing/period_amounts.h"
#include "console/console.h"
#include "console/printer.h"
#include "files/file_table.h"
#include "printing/address_printout.h"
#include "printing/billing_name_printout.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "run/module.h"
#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

constexpr int kClients = 999;

// Counts the writes that reach the printer file.
class CountingPort : public PrinterPort {
 public:
  explicit CountingPort(PrinterPort& port) : port_(port) {}
  void Write(std::string_view bytes) override {
    ++writes;
    port_.Write(bytes);
  }
  void EndPrintout() override { port_.EndPrintout(); }
  void AbandonPrintout() noexcept override { port_.AbandonPrintout(); }
  int writes = 0;

 private:
  PrinterPort& port_;
};

// The module with a printer file in a temporary folder, keys scripted, no terminal.
struct PrintingBench {
  PrintingBench()
      : drives(MapAllTo(folder.path())),
        files(drives),
        filePort(MakeFilePrinterPort((folder.path() / "PRINTER.TXT").string())),
        port(*filePort),
        printer(port),
        console(display, keys),
        module(console, printer, files, ProgramFolders{folder.path(), folder.path()}) {}

  static DriveMap MapAllTo(const std::filesystem::path& path) {
    DriveMap map;
    map.SetFolder(0, path);
    return map;
  }

  void EmptyPrinterFile() const { std::filesystem::resize_file(folder.path() / "PRINTER.TXT", 0); }

  TempFolder folder;
  DriveMap drives;
  FileTable files;
  std::unique_ptr<PrinterPort> filePort;
  CountingPort port;
  Printer printer;
  ScriptedKeys keys;
  NullDisplay display;
  Console console;
  Module module;
};

std::string NumberedName(int number) {
  std::string name = "CLIENT";
  name += std::to_string(number);
  return name;
}

void BM_BillingNamePrintout999Names(benchmark::State& state) {
  PrintingBench bench;
  NameIndex& index = bench.module.clientFiles.nameIndex;
  for (int position = 1; position <= kClients; ++position) {
    index[position] = {Padded(NumberedName(10000 + position), 12), position + 1};
  }
  index.indexSize = kClients;
  index.indexSortState = 'S';

  int writes = 0;
  for (auto _ : state) {
    bench.port.writes = 0;
    bench.keys.Add("\r");  // the set-up prompt
    benchmark::DoNotOptimize(PrintBillingNames(bench.module));
    writes = bench.port.writes;
    state.PauseTiming();
    bench.EmptyPrinterFile();
    state.ResumeTiming();
  }
  state.counters["writes"] = writes;
}
BENCHMARK(BM_BillingNamePrintout999Names)->Unit(benchmark::kMillisecond);

// 999 clients, CLIENT10001.., each with its own address and ageing record.
void WriteClientFiles(const TempFolder& folder) {
  std::string key = KeyHeaderBytes(" 1000", kClients + 1, "S ");
  std::string address = AddressHeaderBytes(" 1000", " 999");
  std::string ageing = AgeingHeaderBytes(" 1001", " 999", " 1") + ZeroRecord(96);
  for (int i = 1; i <= kClients; ++i) {
    key += KeyRecordBytes(NumberedName(10000 + i), i + 1, i + 2);
    address += AddressRecordBytes(NumberedName(10000 + i));
    ageing += ZeroRecord(96);
  }
  folder.Write("ACME.KEY", key);
  folder.Write("ACME.ADD", address);
  folder.Write("ACME.AGE", ageing);
}

void BM_AddressPrintout999ClientsFormE(benchmark::State& state) {
  PrintingBench bench;
  Module& module = bench.module;
  WriteClientFiles(bench.folder);
  module.clientFiles.dataDrive = "B";
  module.clientFiles.billingCodeName = "ACME";
  OpenAddressFile(module.clientFiles);
  OpenKeyFile(module.clientFiles);
  ReadKeyHeader(module.clientFiles);
  OpenAgeingFile(module.clientFiles, module.notices);
  LoadNameIndex(module.clientFiles);

  int writes = 0;
  for (auto _ : state) {
    // The look-up's part: the first client located and read.
    module.browse.currentPosition = 1;
    module.browse.currentKeyRecord = 2;
    module.clientFiles.files.ReadRecord(handle::kKey, 2);
    module.browse.currentAddressRecord = 2;
    module.browse.currentAgeingRecord = 3;
    LoadPeriodAmounts(module.clientFiles, module.browse.currentKeyRecord, module.browse.currentAgeingRecord,
                      module.periodAmounts);
    module.clientFiles.files.ReadRecord(handle::kAddress, 2);
    bench.port.writes = 0;
    bench.keys.Add("E\r");  // the form, then the set-up prompt
    benchmark::DoNotOptimize(PrintAddresses(module));
    writes = bench.port.writes;
    state.PauseTiming();
    bench.EmptyPrinterFile();
    state.ResumeTiming();
  }
  state.counters["writes"] = writes;
}
BENCHMARK(BM_AddressPrintout999ClientsFormE)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace custaddr::test
