// The display update of one browse step: nine lines of the entry screen
// rewritten for the next client, drawn through curses into a file.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/screen.h"
#include "console/terminal.h"

namespace custaddr {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Bytes written to the file so far, however curses wrote them.
long SizeOf(std::FILE* file) {
  std::fflush(file);
  struct stat status {};
  fstat(fileno(file), &status);
  return static_cast<long>(status.st_size);
}

// An entry screen: a title, nine numbered lines of one client, the key menu.
Screen EntryScreen(int client) {
  Screen screen;
  screen.SetColour(15, 1);
  screen.ClearScreen();
  screen.MoveCursor(2, 15);
  screen.PrintText("For Billing Name: CLIENT" + std::to_string(client));
  screen.SetColour(14, 1);
  for (int line = 1; line <= 9; ++line) {
    screen.MoveCursor(3 + line, 15);
    screen.PrintText("  Line " + std::to_string(line) + ")  " + std::to_string(client * 7919 + line) +
                     " ACACIA AVENUE, UNIT " + std::to_string(client));
  }
  screen.SetColour(15, 1);
  screen.MoveCursor(18, 15);
  screen.PrintText("SPACE  Next   P  Previous   L  Look Up   RETURN  Menu");
  screen.MoveCursor(20, 15);
  return screen;
}

// Alternates between two clients' screens; "full_redraw_per_update" is how
// many times longer drawing every cell takes than drawing what changed,
// measured in the same run, and "bytes_per_update" what reaches the terminal.
void BM_BrowseStepDisplayUpdate(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const File output(std::tmpfile());
  const File input(std::fopen("/dev/null", "r"));
  if (!output || !input) return state.SkipWithError("no files for the terminal");
  // A file has no window size: curses takes it from these.
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  Terminal terminal("xterm-256color", output.get(), input.get());
  const Screen screens[2] = {EntryScreen(1), EntryScreen(2)};
  terminal.Show(screens[1]);
  Clock::duration changedTime{};
  Clock::duration fullTime{};
  long bytes = 0;
  long updates = 0;
  for (auto _ : state) {
    Clock::duration iteration{};
    for (const Screen& screen : screens) {
      const long before = SizeOf(output.get());
      const auto start = Clock::now();
      terminal.Show(screen);
      const auto shown = Clock::now();
      bytes += SizeOf(output.get()) - before;
      terminal.Repaint();
      const auto repainted = Clock::now();
      iteration += shown - start;
      fullTime += repainted - shown;
      ++updates;
    }
    changedTime += iteration;
    // One iteration is two updates.
    state.SetIterationTime(std::chrono::duration<double>(iteration).count() / 2);
  }
  terminal.Restore();
  state.counters["full_redraw_per_update"] =
      std::chrono::duration<double>(fullTime) / std::chrono::duration<double>(changedTime);
  state.counters["bytes_per_update"] = static_cast<double>(bytes) / static_cast<double>(updates);
}
BENCHMARK(BM_BrowseStepDisplayUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace custaddr
