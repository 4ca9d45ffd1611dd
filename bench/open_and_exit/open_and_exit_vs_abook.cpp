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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/client_fixture.h"
#include "support/harness.h"
#include "whole_process/pty_session.h"
#include "whole_process/timings.h"

namespace custaddr::bench {
namespace {

namespace fs = std::filesystem;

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
  PtySession session(command, folder.path());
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

// The instructions of the whole process (every thread) under callgrind; the
// profile is kept in keepIn when that names a folder.
long long Instructions(const Program& program, const std::string& keepIn) {
  const test::TempFolder counts;
  const fs::path folder = keepIn.empty() ? counts.path() : fs::path(keepIn);
  const std::string outFile = (folder / (program.name + ".callgrind.out")).string();
  const std::vector<std::string> prefix = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + outFile};
  RunOnce(program, prefix, milliseconds{120000});
  return CallgrindTotal(outFile);
}

constexpr const char* kHelp =
    "Times custaddr opening ACME at the limits and leaving it against abook\n"
    "starting with 999 contacts and quitting, as whole processes in an 80 x 25\n"
    "pseudo-terminal, then the instructions of one run of each under callgrind.\n"
    "  --runs N             the pairs of runs (default 40)\n"
    "  --no-callgrind       no callgrind runs\n"
    "  --keep-profiles DIR  keep both callgrind profiles in DIR\n"
    "  CUSTADDR             the program to time (default: the one built here)\n"
    "Each run is named on standard error as it ends.\n";

int Main(int argc, char** argv) {
  int runs = 40;
  bool callgrind = true;
  std::string keepProfilesIn;
  std::string custaddr = CUSTADDR_BINARY;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::printf("usage: %s [--runs N] [--no-callgrind] [--keep-profiles DIR] [CUSTADDR]\n\n%s", argv[0],
                  kHelp);
      return 0;
    }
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
    std::fprintf(stderr, "run %d of %d\n", run + 1, runs);
  }
  std::printf("%d runs each, alternating; whole processes in a pseudo-terminal\n", runs);
  PrintTimings("custaddr open and exit", moduleTimes, 1000, "ms");
  PrintTimings("abook start and quit", abookTimes, 1000, "ms");
  PrintTimings("custaddr / abook, per pair", ratios, 1, " ");
  if (!callgrind) return 0;
  std::fprintf(stderr, "one run of each under callgrind ...\n");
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
