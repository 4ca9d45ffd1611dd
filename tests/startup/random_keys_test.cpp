// Seeded random keys through every dialogue, from the opening screen on, on
// prepared billing codes: no run may crash, and after each one every billing
// code on the drive must pass the consistency checker. A failing seed is
// printed; CUSTADDR_RANDOM_KEYS_SEED=N runs that seed alone, and
// CUSTADDR_RANDOM_KEYS_SEEDS=N runs N seeds from it for a longer search.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "demo/demo_clients.h"
#include "startup/run_module.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/unflushed_disk.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

constexpr std::uint64_t kFirstSeed = 1;
constexpr int kSeeds = 12;
constexpr int kRunsPerSeed = 8;
constexpr int kFewestKeys = 20;
constexpr int kMostKeys = 100;

// Keys without a character: the scan codes of the arrows, the editing keys
// and the function keys F1 to F12.
constexpr unsigned char kScanCodes[] = {72, 80, 75, 77, 71, 79, 73, 81, 82, 83,  59,
                                        60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};

// Whole answers, so that the runs get past the prompts into the dialogues:
// billing code names (set up, missing a set-up file, without client files,
// without a key file), billing names and their first letters, new billing
// names (dotted ones too), amounts, a text longer than any field.
const std::vector<std::string_view> kWords = {
    "demo\r",  "DEMO\r",       "acme\r",  "notot\r",
    "nocde\r", "fresh\r",      "half\r",  "/\r",
    "oak\r",   "b\r",          "ced\r",   "smith\r",
    "zz\r",    "12.50\r",      "-3\r",    "1E+30\r",
    "0\r",     "cedar.shop\r", "newco\r", "cedar.new\r",
    "oak.2\r", "Mill Farm\r",  "q",       "AN ADDRESS LINE LONGER THAN ANY FIELD OF THE FILES\r",
};

class RandomKeys {
 public:
  explicit RandomKeys(std::uint64_t seed) : random_(seed) {}

  // One run's keys. Most runs open a billing code first, most often one whose
  // files are there, and half of them go on to an entry of the look-up, so
  // that the dialogues behind the menus get their share of the keys.
  std::string RunKeys() {
    static const char* const kOpenings[] = {"demo\r",  "DEMO\r", "demo\r",  "acme\r", "acme\r",
                                            "fresh\r", "half\r", "notot\r", "nocde\r"};
    static const char* const kDialogues[] = {"l/\r", "loak\r",   "lced\r",   "lsmith\r",
                                             "lb\r", "Lhazel\r", "anewco\r", "acedar.new\r",
                                             "p",    "pc/\r",    "pb"};
    std::string keys;
    const int start = Pick(0, 9);
    if (start >= 2) keys = std::string("\r") + kOpenings[Pick(0, std::size(kOpenings) - 1)];
    if (start >= 5) keys += kDialogues[Pick(0, std::size(kDialogues) - 1)];
    const int count = Pick(kFewestKeys, kMostKeys);
    for (int i = 0; i < count; ++i) AddKey(keys);
    return keys;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  void AddKey(std::string& keys) {
    const int kind = Pick(0, 99);
    if (kind < 30) {
      keys += static_cast<char>(Pick(0, 1) == 0 ? Pick('A', 'Z') : Pick('a', 'z'));
    } else if (kind < 45) {
      keys += static_cast<char>(Pick('0', '9'));
    } else if (kind < 57) {
      keys += '\r';
    } else if (kind < 65) {
      keys += ' ';
    } else if (kind < 68) {
      keys += '\x1b';
    } else if (kind < 71) {
      keys += '\b';
    } else if (kind < 79) {
      keys += '\0';
      keys += static_cast<char>(kScanCodes[static_cast<std::size_t>(Pick(0, std::size(kScanCodes) - 1))]);
    } else if (kind < 84) {
      keys += static_cast<char>(Pick(1, 26));
    } else if (kind < 87) {
      keys += "/.,:\\-|*?"[Pick(0, 8)];
    } else {
      keys += kWords[static_cast<std::size_t>(Pick(0, static_cast<int>(kWords.size()) - 1))];
    }
  }

  std::mt19937_64 random_;
};

// Key presses: a key without a character is one press of two codes.
int CountKeys(std::string_view keys) {
  int presses = 0;
  for (std::size_t i = 0; i < keys.size(); ++i, ++presses) {
    if (keys[i] == '\0') ++i;
  }
  return presses;
}

// The keys as a reader can follow them: control keys and scan codes by number.
std::string Readable(std::string_view keys) {
  std::string text;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto key = static_cast<unsigned char>(keys[i]);
    if (key == '\0' && i + 1 < keys.size()) {
      text += "<0," + std::to_string(static_cast<unsigned char>(keys[++i])) + ">";
    } else if (key == '\r') {
      text += "<RET>";
    } else if (key < 32 || key > 126) {
      text += "<" + std::to_string(key) + ">";
    } else {
      text += static_cast<char>(key);
    }
  }
  return text;
}

// DEMO as ./run makes it; ACME unsorted with a removed name; NOTOT and NOCDE
// without a set-up file; HALF with an address file only; FRESH with nothing.
void PrepareDrive(Harness& base) {
  base.WriteDiskDrive("B\r\n");
  WriteBillingCode(base, "ACME", {"SMITH", "||||||||.|||", "JONES", "ADAMS"}, "U ");
  std::string key = base.folder.Read("ACME.KEY");
  key.replace(0, 12, Padded(" 4", 12));
  base.folder.Write("ACME.KEY", key);
  WriteBillingCode(base, "NOTOT", {"ONE"});
  base.folder.Remove("NOTOT.TOT");
  WriteBillingCode(base, "NOCDE", {"TWO"});
  base.folder.Remove("NOCDE0.CDE");
  WriteBillingCode(base, "HALF", {"THREE"});
  base.folder.Remove("HALF.KEY");
  base.folder.Write("FRESH.TOT", "");
  base.folder.Write("FRESH0.CDE", "");
  base.folder.Write("DEMO.TOT", "");
  base.folder.Write("DEMO0.CDE", "");
  ASSERT_TRUE(WriteDemoClients(base.module.clientFiles));
  base.files.CloseAll();
  for (const char* program : {"ZENTRA", "TARVOS", "SUMVOX"}) base.AddProgram(program);
}

std::vector<std::string> BillingCodesWithKeyFiles(const std::filesystem::path& folder) {
  std::vector<std::string> codes;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path name = entry.path().filename();
    if (name.extension() == ".KEY") codes.push_back(name.stem().string());
  }
  return codes;
}

std::string Findings(const CheckReport& report) {
  std::string text = report.unreadable.value_or("");
  for (const Finding& finding : report.findings) text += "\n  " + FormatFinding(finding);
  return text;
}

std::uint64_t SeedFromEnvironment(const char* name, std::uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::stoull(text) : otherwise;
}

// Runs of one seed one after the other on the same files, each a fresh start
// of the module, as an operator starts it again.
// `progress` says which of how many seeds this is, for a long search.
void RunSeed(std::uint64_t seed, const std::string& progress, int& keysRun) {
  std::cerr << "random keys: seed " << seed << progress << " (CUSTADDR_RANDOM_KEYS_SEED=" << seed
            << " replays it)\n";
  UnflushedDisk disk;
  Harness base(disk);
  PrepareDrive(base);
  for (const std::string& code : BillingCodesWithKeyFiles(base.folder.path())) {
    const CheckReport report = CheckBillingCode(base.drives, "B", code);
    ASSERT_TRUE(report.Clean()) << "prepared " << code << ":" << Findings(report);
  }
  RandomKeys random(seed);
  for (int runNo = 1; runNo <= kRunsPerSeed; ++runNo) {
    const std::string keys = random.RunKeys();
    SCOPED_TRACE("seed " + std::to_string(seed) + " run " + std::to_string(runNo) + " keys " +
                 Readable(keys));
    Harness run(disk);
    run.drives.SetFolder(0, base.folder.path());
    run.module.programFolders = base.module.programFolders;
    run.Keys(keys);
    keysRun += CountKeys(keys);
    try {
      run.Run();
      run.files.CloseAll();
    } catch (const std::exception& error) {
      FAIL() << "the run ended with " << error.what() << "\n" << run.Dump();
    }
    for (const std::string& code : BillingCodesWithKeyFiles(base.folder.path())) {
      const CheckReport report = CheckBillingCode(base.drives, "B", code);
      ASSERT_TRUE(report.Clean()) << code << ":" << Findings(report) << "\n" << run.Dump();
    }
  }
}

TEST(RandomKeysTest, NoRunCrashesAndEveryBillingCodeStaysConsistent) {
  const std::uint64_t first = SeedFromEnvironment("CUSTADDR_RANDOM_KEYS_SEED", kFirstSeed);
  const bool replaying = std::getenv("CUSTADDR_RANDOM_KEYS_SEED") != nullptr;
  const auto seeds =
      static_cast<int>(SeedFromEnvironment("CUSTADDR_RANDOM_KEYS_SEEDS", replaying ? 1 : kSeeds));
  int keysRun = 0;
  for (int n = 0; n < seeds && !HasFatalFailure(); ++n) {
    const std::string progress = ", " + std::to_string(n + 1) + " of " + std::to_string(seeds);
    RunSeed(first + static_cast<std::uint64_t>(n), progress, keysRun);
  }
  std::cerr << "random keys: " << keysRun << " keys in " << seeds << " seeds\n";
}

}  // namespace
}  // namespace custaddr::test
