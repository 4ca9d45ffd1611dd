// The printouts at their limit, into a printer file: 999 billing names, and
// 999 clients in form E. Each reports the write calls one printout makes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/printer.h"
#include "files/file_table.h"
#include "printing/billing_name_printout.h"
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
  NameIndex& index = bench.module.nameIndex;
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

}  // namespace
}  // namespace custaddr::test
