// custaddr_import_fuzz: the import readers' fuzz target driven by a seeded
// mutation loop, for a build without libFuzzer. Each input is a seed client
// list or address book with a few changes (bytes, the characters that quote,
// fold, escape and separate, pieces cut, doubled or moved). The input about
// to run is kept in a file, so a crash or a hang leaves it to replay:
//
//   custaddr_import_fuzz [--runs N] [--seed X] [--last FILE]
//   custaddr_import_fuzz INPUT...                (replays saved inputs)

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "import_readers_input.h"
#include "option_number.h"

namespace {

// An input that runs this long has hung: the loop stops with it saved.
constexpr unsigned kHangSeconds = 20;
constexpr char kHangMessage[] = "custaddr_import_fuzz: an input hung; it is in the --last file\n";

extern "C" void ReportHang(int) {
  ssize_t ignored = write(STDERR_FILENO, kHangMessage, sizeof kHangMessage - 1);
  (void)ignored;
  std::abort();
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed) {}

  std::string Mutate(std::string input) {
    for (int changes = Pick(1, 8); changes > 0; --changes) MutateOnce(input);
    return input;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::size_t Offset(const std::string& text) {
    return text.size() <= 1 ? text.size() : static_cast<std::size_t>(Pick(1, static_cast<int>(text.size())));
  }

  void MutateOnce(std::string& input) {
    static const char* const kTokens[] = {"\"",
                                          "\"\"",
                                          ",",
                                          ";",
                                          ":",
                                          "=",
                                          "=\r\n",
                                          "\r\n",
                                          "\n",
                                          "\r\n ",
                                          "\r\n\t",
                                          "\\",
                                          "\\n",
                                          "BEGIN:VCARD\r\n",
                                          "END:VCARD\r\n",
                                          "VERSION:2.1\r\n",
                                          "ENCODING=QUOTED-PRINTABLE",
                                          "CHARSET=UTF-16",
                                          "=C3=A4",
                                          "\xC3\xA4",
                                          "\xE2\x82\xAC",
                                          "\xFF\xFE",
                                          "||||||||.|||",
                                          "\t",
                                          "\0"};
    const std::size_t at = Offset(input);
    switch (Pick(0, 5)) {
      case 0:
        if (at < input.size()) input[at] = static_cast<char>(Pick(0, 255));
        break;
      case 1: {
        const char* token = kTokens[Pick(0, static_cast<int>(std::size(kTokens)) - 1)];
        input.insert(at, token[0] == '\0' ? std::string(1, '\0') : std::string(token));
        break;
      }
      case 2:
        if (at < input.size()) input.erase(at, static_cast<std::size_t>(Pick(1, 16)));
        break;
      case 3: {
        // A piece doubled, many times at that: long lines, many rows or cards.
        const std::size_t length =
            std::min<std::size_t>(input.size() - at, static_cast<std::size_t>(Pick(1, 64)));
        const std::string piece = input.substr(at, length);
        for (int times = Pick(1, 200); times > 0; --times) input.insert(at, piece);
        break;
      }
      case 4: {
        const std::size_t from = Offset(input);
        const std::string piece = input.substr(from, static_cast<std::size_t>(Pick(1, 32)));
        input.insert(at, piece);
        break;
      }
      default:
        // The other reader, now and then.
        if (!input.empty()) input[0] = static_cast<char>(input[0] ^ 1);
        break;
    }
  }

  std::mt19937_64 random_;
};

void Keep(const std::string& path, const std::string& input) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << input;
}

struct Options {
  bool help = false;
  long runs = 1000;
  std::uint64_t seed = 1;
  std::string last = "custaddr-import-fuzz-last-input";
  std::vector<std::string> replays;
};

Options ParseOptions(int argc, char** argv) {
  using custaddr::fuzz::NumberOf;
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(word + " needs a value");
      return argv[++i];
    };
    if (word == "--help" || word == "-h") {
      options.help = true;
    } else if (word == "--runs") {
      options.runs = NumberOf(word, value(), custaddr::fuzz::Runs);
    } else if (word == "--seed") {
      options.seed = NumberOf(word, value(), custaddr::fuzz::Seed);
    } else if (word == "--last") {
      options.last = value();
    } else if (word.starts_with("--")) {
      throw std::runtime_error("unknown option " + word + "; see --help");
    } else {
      options.replays.push_back(word);
    }
  }
  return options;
}

int Run(const Options& options) {
  const long runs = options.runs;
  const std::uint64_t seed = options.seed;
  const std::string& last = options.last;
  const std::vector<std::string>& replays = options.replays;
  std::signal(SIGALRM, ReportHang);
  if (!replays.empty()) {
    for (const std::string& path : replays) {
      std::ifstream in(path, std::ios::binary);
      const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      alarm(kHangSeconds);
      custaddr::fuzz::RunImportReadersInput(input);
    }
    return 0;
  }
  Mutator mutator(seed);
  for (long run = 0; run < runs; ++run) {
    const std::string input =
        mutator.Mutate(custaddr::fuzz::ImportSeed(static_cast<int>(run % custaddr::fuzz::kImportSeeds)));
    Keep(last, input);
    alarm(kHangSeconds);
    custaddr::fuzz::RunImportReadersInput(input);
  }
  alarm(0);
  std::cout << "custaddr_import_fuzz: " << runs << " inputs from seed " << seed << ", no fault\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "custaddr_import_fuzz: " << error.what() << "\n";
    return 2;
  }
  if (options.help) {
    std::cout << "Usage: custaddr_import_fuzz [--runs N] [--seed X] [--last FILE] | INPUT...\n";
    return 0;
  }
  // What an input throws is a fault of the readers: it ends the run as it
  // is, the input kept in the --last file.
  return Run(options);
}
