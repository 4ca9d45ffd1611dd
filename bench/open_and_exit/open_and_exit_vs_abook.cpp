// The whole run of opening a billing code name at the limits and leaving it,
// timed against abook (a terminal address book) starting with 999 contacts
// and quitting. Both run as whole processes in a pseudo-terminal of 80 x 25,
// driven as an operator would: a key is typed once the screen asks for it.
// The runs alternate, custaddr then abook, and each pair gives a ratio; then
// each runs once under callgrind for the instructions of the whole process.
//
//   custaddr_open_and_exit_vs_abook [--runs N] [--no-callgrind] [--keep-profiles DIR] [CUSTADDR]
//
// --keep-profiles leaves both callgrind profiles in DIR for callgrind_annotate.
//
// Every fixture is written afresh into a temporary folder before each run.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/client_fixture.h"
#include "support/harness.h"

namespace custaddr::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kNames = 999;
constexpr int kAddressRecords = 10000;
constexpr int kOldAgeingRecords = 2 * kNames + 2;

std::string Numbered(const char* format, int number) {
  char text[64];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

// ACME at the limits: 999 names stored in reverse name order and marked
// unsorted, 10,000 address records, and an ageing file of 2,000 records of
// which half are released, so the opening compacts it.
void WriteCustaddrFixture(const test::TempFolder& folder) {
  using namespace custaddr::test;
  folder.Write("DISKDRVE", "B\r\n");
  folder.Write("ACME.TOT", "");
  folder.Write("ACME0.CDE", "");
  std::string key = KeyHeaderBytes(" 1000", kNames + 1, "U ");
  for (int recordNo = 2; recordNo <= kNames + 1; ++recordNo) {
    const int addressRecordNo = 2 + (recordNo * 10) % (kAddressRecords - 1);
    key += KeyRecordBytes(Numbered("CLIENT%04d", kNames + 2 - recordNo), addressRecordNo, 2 * recordNo - 1);
  }
  std::string address = AddressHeaderBytes(" 10000", " 9999");
  for (int recordNo = 2; recordNo <= kAddressRecords; ++recordNo) {
    address += AddressRecordBytes(Numbered("ADDRESS %d", recordNo));
  }
  std::string ageing =
      AgeingHeaderBytes(Numbered(" %d", kOldAgeingRecords), Numbered(" %d", kNames), " 1") + ZeroRecord(96);
  for (int recordNo = 3; recordNo <= kOldAgeingRecords; ++recordNo) {
    ageing += Padded(Numbered("CLIENT FIGURES %d", recordNo), 96);
  }
  folder.Write("ACME.KEY", key);
  folder.Write("ACME.ADD", address);
  folder.Write("ACME.AGE", ageing);
  folder.Write("ACME.SUM", ZeroRecord(114));
}

// 999 contacts with a name, an e-mail address, a street, a city and a phone.
void WriteAbookFixture(const test::TempFolder& folder) {
  std::string book = "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n";
  for (int n = 1; n <= kNames; ++n) {
    book += Numbered("[%d]\n", n - 1) + Numbered("name=Client %04d\n", n) +
            Numbered("email=client%04d@example.com\n", n) + Numbered("address=%d Acacia Avenue\n", n) +
            "city=Springfield\n" + Numbered("phone=555-%04d\n\n", n);
  }
  folder.Write("addressbook", book);
  folder.Write("abookrc", "");
}

// One step of a session: wait until the screen shows the text, then type the keys.
struct Step {
  std::string awaited;
  std::string keys;
};

struct Program {
  std::string name;
  std::vector<std::string> command;
  std::vector<Step> steps;
  std::function<void(const test::TempFolder&)> writeFixture;
};

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void AnswerTerminal(const char* bytes, size_t length, void* user) {
  const int master = *static_cast<int*>(user);
  while (length > 0) {
    const ssize_t written = write(master, bytes, length);
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

// A program in a pseudo-terminal whose output feeds a libvterm screen. The
// output is read as it comes, so the program never waits for the reader.
class Session {
 public:
  Session(std::vector<std::string> command, const fs::path& folder) {
    std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=" + folder.string()};
    if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    const std::vector<char*> argv = Pointers(command);
    const std::vector<char*> envp = Pointers(environment);
    const std::string place = folder.string();
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ < 0) throw std::runtime_error("forkpty failed");
    if (child_ == 0) {
      if (chdir(place.c_str()) != 0) _exit(126);
      execvpe(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    vterm_ = vterm_new(25, 80);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, AnswerTerminal, &master_);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Session() {
    if (!ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    vterm_free(vterm_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool WaitForText(std::string_view text, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!ScreenHolds(text)) {
      if (Clock::now() >= deadline || !ReadOutput(deadline)) return false;
    }
    return true;
  }

  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(master_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw std::runtime_error("cannot write to the pseudo-terminal");
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }

  // Reads until the program has closed the terminal, then reaps it; its exit status.
  std::optional<int> WaitForExit(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (ReadOutput(deadline)) {
      if (Clock::now() >= deadline) return std::nullopt;
    }
    int status = 0;
    if (waitpid(child_, &status, 0) != child_) return std::nullopt;
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string Dump() const {
    std::string all;
    for (int row = 0; row < 25; ++row) all += Row(row) + "\n";
    return all;
  }

 private:
  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      const uint32_t c = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      text += c < 128 ? static_cast<char>(c) : '?';
    }
    return text;
  }

  bool ScreenHolds(std::string_view text) const {
    for (int row = 0; row < 25; ++row) {
      if (Row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Takes what the program wrote, waiting for it until the deadline; false
  // once the program has closed the terminal.
  bool ReadOutput(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    pollfd ready{master_, POLLIN, 0};
    const int got = poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0)));
    if (got <= 0) return got == 0 || errno == EINTR;
    char buffer[16384];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) return false;
    vterm_input_write(vterm_, buffer, static_cast<size_t>(count));
    return true;
  }

  int master_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

// One whole run: the fixture written, then the process from its start to its
// end; the wall time of the process.
double RunOnce(const Program& program, const std::vector<std::string>& prefix, milliseconds timeout) {
  const test::TempFolder folder;
  program.writeFixture(folder);
  std::vector<std::string> command = prefix;
  command.insert(command.end(), program.command.begin(), program.command.end());
  for (std::string& word : command) {
    if (word == "@") word = folder.path().string();
    if (word.starts_with("@/")) word = (folder.path() / word.substr(2)).string();
  }
  const auto start = Clock::now();
  Session session(command, folder.path());
  for (const Step& step : program.steps) {
    if (!session.WaitForText(step.awaited, timeout)) {
      throw std::runtime_error(program.name + " never showed \"" + step.awaited + "\":\n" + session.Dump());
    }
    session.Send(step.keys);
  }
  const std::optional<int> status = session.WaitForExit(timeout);
  const auto end = Clock::now();
  if (!status || *status != 0)
    throw std::runtime_error(program.name + " did not end well:\n" + session.Dump());
  return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintRow(const char* what, const std::vector<double>& values, double scale, const char* unit) {
  std::printf("%-28s median %9.3f %s   min %9.3f   max %9.3f\n", what, Median(values) * scale, unit,
              *std::min_element(values.begin(), values.end()) * scale,
              *std::max_element(values.begin(), values.end()) * scale);
}

// The instructions of the whole process (every thread) under callgrind; the
// profile is kept in keepIn when that names a folder.
long long Instructions(const Program& program, const std::string& keepIn) {
  const test::TempFolder counts;
  const fs::path folder = keepIn.empty() ? counts.path() : fs::path(keepIn);
  const std::string outFile = (folder / (program.name + ".callgrind.out")).string();
  const std::vector<std::string> prefix = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + outFile};
  RunOnce(program, prefix, milliseconds{120000});
  std::ifstream in(outFile);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("totals:") || line.starts_with("summary:")) {
      return std::stoll(line.substr(line.find(':') + 1));
    }
  }
  throw std::runtime_error("callgrind wrote no totals for " + program.name);
}

int Main(int argc, char** argv) {
  int runs = 40;
  bool callgrind = true;
  std::string keepProfilesIn;
  std::string custaddr = CUSTADDR_BINARY;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--keep-profiles" && i + 1 < argc) {
      keepProfilesIn = argv[++i];
    } else if (argument == "--no-callgrind") {
      callgrind = false;
    } else if (!argument.starts_with("--")) {
      custaddr = argument;
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--no-callgrind] [--keep-profiles DIR] [CUSTADDR]\n",
                   argv[0]);
      return 2;
    }
  }
  // The command line hands over ACME: the opening compacts the ageing file and
  // shows the look-up prompt; RETURN leads to the module menu, X sorts the
  // 999 names, writes the key file in name order and ends the program.
  const Program module{"custaddr",
                       {custaddr, "ACME"},
                       {{"NAME To Look For Or Print", "\r"}, {"X  EXIT To The Operating System", "X"}},
                       WriteCustaddrFixture};
  const Program abook{"abook",
                      {"abook", "--datafile", "@/addressbook", "--config", "@/abookrc"},
                      {{"Client 0020", "q"}},
                      WriteAbookFixture};

  const milliseconds timeout{20000};
  RunOnce(module, {}, timeout);
  RunOnce(abook, {}, timeout);
  std::vector<double> moduleTimes;
  std::vector<double> abookTimes;
  std::vector<double> ratios;
  for (int run = 0; run < runs; ++run) {
    moduleTimes.push_back(RunOnce(module, {}, timeout));
    abookTimes.push_back(RunOnce(abook, {}, timeout));
    ratios.push_back(moduleTimes.back() / abookTimes.back());
  }
  std::printf("%d runs each, alternating; whole processes in a pseudo-terminal\n", runs);
  PrintRow("custaddr open and exit", moduleTimes, 1000, "ms");
  PrintRow("abook start and quit", abookTimes, 1000, "ms");
  PrintRow("custaddr / abook, per pair", ratios, 1, " ");
  if (!callgrind) return 0;
  const long long moduleInstructions = Instructions(module, keepProfilesIn);
  const long long abookInstructions = Instructions(abook, keepProfilesIn);
  std::printf("instructions (callgrind)     custaddr %lld   abook %lld   custaddr / abook %.3f\n",
              moduleInstructions, abookInstructions,
              static_cast<double>(moduleInstructions) / static_cast<double>(abookInstructions));
  return 0;
}

}  // namespace
}  // namespace custaddr::bench

int main(int argc, char** argv) {
  try {
    return custaddr::bench::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
