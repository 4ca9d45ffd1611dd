// The import of 999 clients into a billing code without client files, from
// the CSV and from the vCards that the export of a billing code at the limits
// writes, against abook (a terminal address book) converting the same vCards
// into its own address book file (`abook --convert --informat vcard
// --outformat abook`). All three run as whole processes from exec to exit,
// their output into pipes; the rounds alternate and each gives the ratios
// import / conversion. Then each runs once under callgrind for the
// instructions of the whole process.
//
//   custaddr_import_vs_abook [--runs N] [--no-callgrind] [--keep-profiles DIR] [CUSTADDR]
//
// --keep-profiles leaves the three callgrind profiles in DIR for callgrind_annotate,
// beside the files read (clients.csv, clients.vcf).
//
// Every run gets its folder written afresh.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/harness.h"
#include "support/limits_fixture.h"
#include "whole_process/piped_run.h"
#include "whole_process/timings.h"

namespace custaddr::bench {
namespace {

namespace fs = std::filesystem;

constexpr milliseconds kTimeout{120000};

std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

struct Program {
  std::string name;
  std::vector<std::string> command;  // "@/NAME" is NAME in the run's folder
  std::string input;                 // written to clients.in
  // Whether the run did its work in full.
  bool (*done)(const PipedRun& run, const fs::path& folder);
};

bool AllImported(const PipedRun& run, const fs::path&) {
  // Under valgrind its own lines follow.
  return run.status == 0 &&
         run.err.find("custaddr: 999 clients imported into NEWCO, 0 refused\n") != std::string::npos;
}

bool AllConverted(const PipedRun& run, const fs::path& folder) {
  std::ifstream in(folder / "addressbook");
  const std::string book{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return run.status == 0 && Count(book, "\nname=") == test::kNamesAtTheLimits;
}

// The folder of a run: ACME at the limits and NEWCO without client files
// beside it, as the import finds them in an office, and the file to read.
PipedRun RunOnce(const Program& program, const std::vector<std::string>& prefix) {
  const test::TempFolder folder;
  test::WriteBillingCodeAtTheLimits(folder);
  folder.Write("NEWCO.TOT", "");
  folder.Write("NEWCO0.CDE", "");
  folder.Write("clients.in", program.input);
  std::vector<std::string> command = prefix;
  command.insert(command.end(), program.command.begin(), program.command.end());
  for (std::string& word : command) {
    if (word.starts_with("@/")) word = (folder.path() / word.substr(2)).string();
  }
  const PipedRun run = RunPiped(command, folder.path(), kTimeout);
  if (!program.done(run, folder.path())) {
    throw std::runtime_error(program.name + " ended with " + std::to_string(run.status) +
                             " and did not do its work:\n" + run.out.substr(0, 2000) +
                             run.err.substr(0, 2000));
  }
  return run;
}

// The instructions of the whole process under callgrind; the profile is kept
// in keepIn when that names a folder.
long long Instructions(const Program& program, const std::string& keepIn) {
  const test::TempFolder counts;
  const fs::path folder = keepIn.empty() ? counts.path() : fs::absolute(keepIn);
  const std::string outFile = (folder / (program.name + ".callgrind.out")).string();
  RunOnce(program, {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + outFile});
  return CallgrindTotal(outFile);
}

// What the export of ACME at the limits writes, in the given format.
std::string Exported(const std::string& custaddr, const std::string& format) {
  const test::TempFolder folder;
  test::WriteBillingCodeAtTheLimits(folder);
  const PipedRun run = RunPiped({custaddr, "--export=" + format, "ACME"}, folder.path(), kTimeout);
  if (run.status != 0) throw std::runtime_error("--export=" + format + " ACME failed:\n" + run.err);
  return run.out;
}

constexpr const char* kUsage = "usage: %s [--runs N] [--no-callgrind] [--keep-profiles DIR] [CUSTADDR]\n";

constexpr const char* kHelp =
    "Times --import=csv and --import=vcard of the 999 clients of ACME at the\n"
    "limits into NEWCO, a billing code without client files, against abook\n"
    "converting the same vCards into its own format, as whole processes, then\n"
    "the instructions of one run of each under callgrind.\n"
    "  --runs N             the rounds (default 10)\n"
    "  --no-callgrind       no callgrind runs\n"
    "  --keep-profiles DIR  keep the three callgrind profiles and the files read in DIR\n"
    "  CUSTADDR             the program to measure (default: the one built here)\n"
    "Each round is named on standard error as it ends.\n";

int Main(int argc, char** argv) {
  int runs = 10;
  bool callgrind = true;
  std::string keepProfilesIn;
  std::string custaddr = CUSTADDR_BINARY;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::printf(kUsage, argv[0]);
      std::printf("\n%s", kHelp);
      return 0;
    }
    if (argument == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--keep-profiles" && i + 1 < argc) {
      keepProfilesIn = argv[++i];
    } else if (argument == "--no-callgrind") {
      callgrind = false;
    } else if (!argument.starts_with("--")) {
      // Each run starts in a folder of its own, where a relative path would lead nowhere.
      custaddr = fs::absolute(argument).string();
    } else {
      std::fprintf(stderr, kUsage, argv[0]);
      return 2;
    }
  }
  const std::string cards = Exported(custaddr, "vcard");
  const Program csv{"custaddr-import-csv",
                    {custaddr, "--import=csv", "NEWCO", "clients.in"},
                    Exported(custaddr, "csv"),
                    AllImported};
  const Program vcard{
      "custaddr-import-vcard", {custaddr, "--import=vcard", "NEWCO", "clients.in"}, cards, AllImported};
  const Program abook{"abook-convert",
                      {"abook", "--convert", "--informat", "vcard", "--infile", "@/clients.in", "--outformat",
                       "abook", "--outfile", "@/addressbook"},
                      cards,
                      AllConverted};

  if (!keepProfilesIn.empty()) {
    fs::create_directories(keepProfilesIn);
    std::ofstream(fs::path(keepProfilesIn) / "clients.csv", std::ios::binary) << csv.input;
    std::ofstream(fs::path(keepProfilesIn) / "clients.vcf", std::ios::binary) << cards;
  }
  // One round unmeasured, which also checks that each does its work.
  for (const Program* program : {&csv, &vcard, &abook}) RunOnce(*program, {});
  std::vector<double> csvTimes;
  std::vector<double> vcardTimes;
  std::vector<double> abookTimes;
  std::vector<double> csvRatios;
  std::vector<double> vcardRatios;
  for (int round = 0; round < runs; ++round) {
    csvTimes.push_back(RunOnce(csv, {}).seconds);
    vcardTimes.push_back(RunOnce(vcard, {}).seconds);
    abookTimes.push_back(RunOnce(abook, {}).seconds);
    csvRatios.push_back(csvTimes.back() / abookTimes.back());
    vcardRatios.push_back(vcardTimes.back() / abookTimes.back());
    std::fprintf(stderr, "round %d of %d\n", round + 1, runs);
  }
  std::printf("%d rounds, alternating; whole processes, from exec\n", runs);
  PrintTimings("custaddr --import=csv NEWCO", csvTimes, 1000, "ms");
  PrintTimings("custaddr --import=vcard NEWCO", vcardTimes, 1000, "ms");
  PrintTimings("abook --convert vcard to abook", abookTimes, 1000, "ms");
  PrintTimings("import csv / abook, per round", csvRatios, 1, " ");
  PrintTimings("import vcard / abook, per round", vcardRatios, 1, " ");
  if (!callgrind) return 0;
  std::fprintf(stderr, "one run of each under callgrind ...\n");
  const long long abookInstructions = Instructions(abook, keepProfilesIn);
  std::printf("instructions (callgrind)  abook --convert %lld\n", abookInstructions);
  for (const Program* program : {&csv, &vcard}) {
    const long long instructions = Instructions(*program, keepProfilesIn);
    std::printf("instructions (callgrind)  %s %lld   / abook %.3f\n", program->name.c_str(), instructions,
                static_cast<double>(instructions) / static_cast<double>(abookInstructions));
  }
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
