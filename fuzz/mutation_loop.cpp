// custaddr_fuzz: the client-files fuzz target driven by a seeded mutation
// loop, for a build without libFuzzer. Each input is a seed billing code with
// a few structure-aware changes (bytes, 2-byte record numbers, number texts,
// records cut, doubled or moved between files). The input about to run is
// kept in a file, so a crash or a hang leaves it to replay:
//
//   custaddr_fuzz [--seconds S] [--runs N] [--seed X] [--last FILE]
//   custaddr_fuzz --write-seeds FOLDER    (a starting corpus for libFuzzer)
//   custaddr_fuzz INPUT...                (replays saved inputs)
//   custaddr_fuzz --help

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "client_files_input.h"
#include "option_number.h"

namespace {

using custaddr::fuzz::ClientFilesInput;

// An input that runs this long has hung: the loop stops with it saved.
constexpr unsigned kHangSeconds = 20;

constexpr const char* kUsage =
    "Usage: custaddr_fuzz [--seconds S] [--runs N] [--seed X] [--last FILE]\n"
    "       custaddr_fuzz --write-seeds FOLDER\n"
    "       custaddr_fuzz INPUT...\n"
    "\n"
    "Opens damaged billing codes made by a seeded mutation loop from a few seed\n"
    "billing codes, shows every entry with its balance screen and leaves through X.\n"
    "  --seconds S          run for S seconds (default 5)\n"
    "  --runs N             run N inputs instead, whatever the time\n"
    "  --seed X             the seed of the loop (default: a new one, printed;\n"
    "                       CUSTADDR_FUZZ_SEED=X does the same)\n"
    "  --last FILE          where the input running is kept, to replay after a\n"
    "                       crash or a hang (default custaddr-fuzz-last-input)\n"
    "  --write-seeds FOLDER the seed inputs as files, a corpus for libFuzzer\n"
    "  INPUT...             replay saved inputs\n"
    "A long run says every 30 seconds how far it has got.\n";

// How often a long run says how far it has got.
constexpr std::chrono::seconds kProgressEvery{30};

struct Options {
  bool help = false;
  double seconds = 5;
  long runs = -1;
  std::uint64_t seed = 0;
  bool seedGiven = false;
  std::string last = "custaddr-fuzz-last-input";
  std::string seedFolder;
  std::vector<std::string> replays;
};

char hangMessage[512];

extern "C" void ReportHang(int) {
  ssize_t ignored = write(STDERR_FILENO, hangMessage, std::strlen(hangMessage));
  (void)ignored;
  std::abort();
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed) {}

  ClientFilesInput Mutate(ClientFilesInput input) {
    const int changes = Pick(1, 8);
    // DISKDRVE is changed seldom: most of its changes only lead to ZENTRA.
    for (int i = 0; i < changes; ++i) {
      const int which = Pick(0, 12) == 0 ? 0 : Pick(1, 4);
      MutateFile(FileOf(input, which), FileOf(input, Pick(1, 4)));
    }
    return input;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::size_t Offset(const std::string& file) {
    return file.empty() ? 0 : static_cast<std::size_t>(Pick(0, static_cast<int>(file.size()) - 1));
  }

  static std::string& FileOf(ClientFilesInput& input, int which) {
    switch (which) {
      case 0:
        return input.diskDrive;
      case 1:
        return input.address;
      case 2:
        return input.key;
      case 3:
        return input.summary;
      default:
        return input.ageing;
    }
  }

  // A guess at the file's record length, for changes of whole records.
  static int RecordLengthOf(const std::string& file) {
    if (file.size() % 57 == 0) return 57;
    if (file.size() % 96 == 0) return 96;
    if (file.size() % 114 == 0) return 114;
    return 128;
  }

  void Overwrite(std::string& file, std::size_t at, std::string_view bytes) {
    if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
    file.replace(at, bytes.size(), bytes);
  }

  void MutateFile(std::string& file, const std::string& other) {
    static const int kNumbers[] = {0,   1,   2,    3,    -1,   -2,   -32768, 32767,
                                   998, 999, 1000, 1001, 1002, 9999, 10000,  10001};
    static const char* const kTexts[] = {" 0",     " 1",    " 2",           " 999", " 1000", " 10001", "-1",
                                         " 32768", "1E+30", "-1D+300",      "nan",  "  ",    "",       "S ",
                                         "U ",     "OK",    "||||||||.|||", ".",    " 3.7"};
    static const char kBytes[] = {'\0', '\xff', ' ',    '|',  '.',  '0',    '9',
                                  'S',  'U',    '\x80', '\r', '\n', '\x1a', '-'};
    const int length = RecordLengthOf(file);
    switch (Pick(0, 9)) {
      case 0:
        if (!file.empty()) file[Offset(file)] ^= static_cast<char>(1U << Pick(0, 7));
        break;
      case 1:
        if (!file.empty()) file[Offset(file)] = kBytes[Pick(0, static_cast<int>(std::size(kBytes)) - 1)];
        break;
      case 2: {
        const auto value =
            static_cast<unsigned>(kNumbers[Pick(0, static_cast<int>(std::size(kNumbers)) - 1)]);
        const char bytes[] = {static_cast<char>(value & 0xFFU), static_cast<char>((value >> 8U) & 0xFFU)};
        Overwrite(file, Offset(file), std::string_view(bytes, 2));
        break;
      }
      case 3:
        Overwrite(file, Offset(file), kTexts[Pick(0, static_cast<int>(std::size(kTexts)) - 1)]);
        break;
      case 4:
        file.resize(Pick(0, 1) == 0 ? Offset(file)
                                    : Offset(file) / static_cast<std::size_t>(length) * length);
        break;
      case 5:
        file.append(static_cast<std::size_t>(length) * static_cast<std::size_t>(Pick(1, 3)), '\0');
        break;
      case 6: {
        // A record doubled, so two entries point at the same records.
        const std::size_t records = file.size() / static_cast<std::size_t>(length);
        if (records < 2) break;
        const auto from = static_cast<std::size_t>(Pick(1, static_cast<int>(records) - 1)) * length;
        const auto to = static_cast<std::size_t>(Pick(1, static_cast<int>(records) - 1)) * length;
        const std::string record = file.substr(from, static_cast<std::size_t>(length));
        file.replace(to, record.size(), record);
        break;
      }
      case 7: {
        const std::size_t at = Offset(file);
        file.erase(at, static_cast<std::size_t>(Pick(1, 64)));
        break;
      }
      case 8:
        if (!other.empty()) {
          const std::size_t from = Offset(other);
          Overwrite(file, Offset(file), other.substr(from, static_cast<std::size_t>(Pick(1, 128))));
        }
        break;
      default:
        file.insert(Offset(file), std::string(static_cast<std::size_t>(Pick(1, 8)), kBytes[Pick(0, 13)]));
        break;
    }
  }

  std::mt19937_64 random_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

using custaddr::fuzz::NumberOf;
using custaddr::fuzz::Runs;
using custaddr::fuzz::Seconds;
using custaddr::fuzz::Seed;

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(word + " needs a value");
      return argv[++i];
    };
    if (word == "--help" || word == "-h") {
      options.help = true;
    } else if (word == "--seconds") {
      options.seconds = NumberOf(word, value(), Seconds);
    } else if (word == "--runs") {
      options.runs = NumberOf(word, value(), Runs);
    } else if (word == "--seed") {
      options.seed = NumberOf(word, value(), Seed);
      options.seedGiven = true;
    } else if (word == "--last") {
      options.last = value();
    } else if (word == "--write-seeds") {
      options.seedFolder = value();
    } else if (word.starts_with("--")) {
      throw std::runtime_error("unknown option " + word + "; see --help");
    } else {
      options.replays.push_back(word);
    }
  }
  if (const char* seed = std::getenv("CUSTADDR_FUZZ_SEED"); seed != nullptr && !options.seedGiven) {
    options.seed = NumberOf<unsigned long long>("CUSTADDR_FUZZ_SEED", seed, Seed);
    options.seedGiven = true;
  }
  return options;
}

void ArmHangWatch(const std::string& saved) {
  std::snprintf(hangMessage, sizeof hangMessage,
                "custaddr_fuzz: an input ran for more than %u seconds; it is in %s\n", kHangSeconds,
                saved.c_str());
  std::signal(SIGALRM, ReportHang);
}

int Loop(const Options& options) {
  const std::uint64_t seed =
      options.seedGiven ? options.seed
                        : static_cast<std::uint64_t>(std::random_device{}()) << 32U | std::random_device{}();
  std::cout << "custaddr_fuzz: seed " << seed << " (replay with --seed " << seed
            << " or CUSTADDR_FUZZ_SEED=" << seed << "); the input running is kept in " << options.last
            << std::endl;
  const std::vector<ClientFilesInput> seeds = custaddr::fuzz::SeedInputs();
  Mutator mutator(seed);
  std::mt19937_64 choice(seed ^ 0x9E3779B97F4A7C15ULL);
  ArmHangWatch(options.last);
  const auto start = std::chrono::steady_clock::now();
  const auto limit = std::chrono::duration<double>(options.seconds);
  long runs = 0;
  auto nextProgress = start + kProgressEvery;
  ClientFilesInput previous = seeds.front();
  while (options.runs < 0 ? std::chrono::steady_clock::now() - start < limit : runs < options.runs) {
    // Now and then the last input is changed further, for damage on damage.
    const bool stack = choice() % 4 == 0;
    const ClientFilesInput& base = stack ? previous : seeds[choice() % seeds.size()];
    const ClientFilesInput input =
        runs < static_cast<long>(seeds.size()) ? seeds[static_cast<std::size_t>(runs)] : mutator.Mutate(base);
    WriteFile(options.last, input.Encode());
    alarm(kHangSeconds);
    custaddr::fuzz::RunClientFilesInput(input);
    alarm(0);
    previous = input;
    ++runs;
    if (const auto now = std::chrono::steady_clock::now(); now >= nextProgress) {
      nextProgress = now + kProgressEvery;
      const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start).count();
      std::cout << "custaddr_fuzz: " << runs << " inputs run in " << elapsed << " s"
                << (options.runs < 0 ? " of " + std::to_string(static_cast<long>(options.seconds))
                                     : ", " + std::to_string(options.runs - runs) + " to go")
                << std::endl;
    }
  }
  std::error_code ignored;
  std::filesystem::remove(options.last, ignored);
  std::cout << "custaddr_fuzz: " << runs << " inputs run, none crashed or hung" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    if (options.help) {
      std::cout << kUsage;
      return 0;
    }
    if (!options.seedFolder.empty()) {
      std::filesystem::create_directories(options.seedFolder);
      int n = 0;
      for (const ClientFilesInput& seed : custaddr::fuzz::SeedInputs())
        WriteFile(options.seedFolder + "/seed-" + std::to_string(++n), seed.Encode());
      return 0;
    }
    if (!options.replays.empty()) {
      for (const std::string& path : options.replays) {
        std::cout << "custaddr_fuzz: replaying " << path << std::endl;
        custaddr::fuzz::RunClientFilesInput(ClientFilesInput::Decode(ReadFile(path)));
      }
      return 0;
    }
    return Loop(options);
  } catch (const std::exception& error) {
    std::cerr << "custaddr_fuzz: " << error.what() << "\n";
    return 2;
  }
}
