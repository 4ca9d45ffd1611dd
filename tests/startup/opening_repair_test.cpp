// What cut writes of an earlier run left is finished or reclaimed by the
// next opening, the module's and the import's alike, so the files come out
// consistent and nothing is left for the checker to tell.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "startup/tool_commands.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

constexpr std::size_t kKeyLength = 57;
constexpr std::size_t kAddressLength = 128;
const std::string kMarker = "||||||||.|||";

void Patch(Harness& harness, const std::string& file, std::size_t at, std::string_view bytes) {
  std::string all = harness.folder.Read(file);
  all.replace(at, bytes.size(), bytes);
  harness.folder.Write(file, all);
}

std::string Record(Harness& harness, const std::string& file, std::size_t length, int recordNo) {
  return harness.folder.Read(file).substr(length * static_cast<std::size_t>(recordNo - 1), length);
}

// The module opening ACME and ending there, or an import of one client.
using Opening = std::function<void(Harness&)>;
const struct {
  const char* what;
  Opening open;
  int namesAdded;
} kOpenings[] = {
    {"the module's opening",
     [](Harness& h) {
       h.Keys("\rACME\r");
       h.Run();
     },
     0},
    {"the import's opening",
     [](Harness& h) {
       std::istringstream in("Billing Name,Name\r\nNEWONE,New One\r\n");
       std::ostringstream err;
       EXPECT_EQ(RunImport(h.drives, {ImportFormat::kCsv, "ACME", "-", false}, in, err, h.disk), 0)
           << err.str();
     },
     1},
};

// ADAMS, BAKER, COOPER at key records 2..4, addresses 2..4, ageing records 3..5.
TEST(OpeningRepairTest, WhatACutWriteLeftIsFinishedOrReclaimed) {
  const struct {
    const char* what;
    std::function<void(Harness&)> left;
    std::function<void(Harness&, int namesAdded)> expect;
  } kCases[] = {
      {"an address handed out to a client never counted",
       [](Harness& h) {
         h.folder.Write("ACME.ADD", AddressHeaderBytes(" 5", " 4") + h.folder.Read("ACME.ADD").substr(128) +
                                        AddressRecordBytes("NEVER COUNTED"));
       },
       [](Harness& h, int namesAdded) {
         // Released, and handed out again to the client the import adds.
         const std::string name = Record(h, "ACME.ADD", kAddressLength, 5).substr(0, 28);
         EXPECT_EQ(name, Padded(namesAdded == 0 ? kMarker : "New One", 28));
       }},
      {"ageing records handed out to clients never counted",
       [](Harness& h) { Patch(h, "ACME.AGE", 0, AgeingHeaderBytes(" 7", " 5", " 1").substr(0, 24)); },
       [](Harness& h, int namesAdded) {
         EXPECT_EQ(h.folder.Read("ACME.AGE").substr(8, 8), Padded(" " + std::to_string(3 + namesAdded), 8));
       }},
      {"a name left on the address an erase released",
       [](Harness& h) {
         Patch(h, "ACME.ADD", 0, AddressHeaderBytes(" 4", " 2").substr(0, 53));
         Patch(h, "ACME.ADD", kAddressLength * 2, Padded(kMarker, 28));
       },
       [](Harness& h, int) {
         const std::string baker = Record(h, "ACME.KEY", kKeyLength, 3);
         EXPECT_EQ(baker.substr(0, 12), kMarker);
         EXPECT_EQ(baker.substr(12, 2), Int16(3)) << "an erase keeps the address number";
         EXPECT_EQ(baker.substr(54, 2), Int16(0));
       }},
      // A delete cut off before its unsorted mark lasted: BAKER's record
      // marked removed under the sorted mark, still counted.
      {"a removed name under the sorted mark",
       [](Harness& h) {
         Patch(h, "ACME.KEY", kKeyLength * 2, kMarker + Int16(0));
         Patch(h, "ACME.KEY", kKeyLength * 2 + 54, Int16(0));
       },
       [](Harness& h, int namesAdded) {
         const std::string header = Record(h, "ACME.KEY", kKeyLength, 1);
         EXPECT_EQ(header.substr(14, 1), "U");
         EXPECT_EQ(header.substr(0, 12), Padded(" " + std::to_string(3 + namesAdded), 12));
       }},
      // A billing-name change cut off the same way: BAKER renamed AARON.
      {"a name out of order under the sorted mark",
       [](Harness& h) { Patch(h, "ACME.KEY", kKeyLength * 2, Padded("AARON", 12)); },
       [](Harness& h, int) { EXPECT_EQ(Record(h, "ACME.KEY", kKeyLength, 1).substr(14, 1), "U"); }},
  };
  for (const auto& opening : kOpenings) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(opening.what) + ": " + c.what);
      Harness harness;
      WriteBillingCode(harness, "ACME", {"ADAMS", "BAKER", "COOPER"});
      c.left(harness);
      opening.open(harness);
      const CheckReport report = CheckBillingCode(harness.drives, "B", "ACME");
      EXPECT_TRUE(report.Clean());
      for (const Finding& finding : report.findings) ADD_FAILURE() << FormatFinding(finding);
      for (const Finding& note : report.harmless) ADD_FAILURE() << FormatFinding(note);
      c.expect(harness, opening.namesAdded);
    }
  }
}

// A key file an older run left marked sorted over a removed name and a name
// out of order: the look-up sorts before it searches, and leaving writes the
// key file anew in name order without the removed name.
TEST(OpeningRepairTest, AKeyFileLeftMarkedSortedIsSortedAndWrittenAnew) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ADAMS", "BAKER", "COOPER", "DAVIS"});
  Patch(harness, "ACME.KEY", kKeyLength * 2, kMarker + Int16(0));
  Patch(harness, "ACME.KEY", kKeyLength * 2 + 54, Int16(0));
  Patch(harness, "ACME.KEY", kKeyLength * 4, Padded("AARON", 12));
  harness.Keys("\rACME\rLA\r\rX");
  harness.Run();

  bool aaronShown = false;
  for (const auto& wait : harness.KeyWaits())
    aaronShown = aaronShown || wait.Text().find("AARON") != std::string::npos;
  EXPECT_TRUE(aaronShown) << "the look-up of A finds the first name in name order";
  const std::string key = harness.folder.Read("ACME.KEY");
  std::string names;
  for (std::size_t at = kKeyLength; at + kKeyLength <= key.size(); at += kKeyLength)
    names += key.substr(at, 12) + "/";
  EXPECT_EQ(names, Padded("AARON", 12) + "/" + Padded("ADAMS", 12) + "/" + Padded("COOPER", 12) + "/");
  const std::string header = key.substr(0, kKeyLength);
  EXPECT_EQ(header.substr(0, 12), Padded(" 4", 12));
  EXPECT_EQ(header.substr(14, 1), "S");
  const CheckReport report = CheckBillingCode(harness.drives, "B", "ACME");
  for (const Finding& finding : report.findings) ADD_FAILURE() << FormatFinding(finding);
  for (const Finding& note : report.harmless) ADD_FAILURE() << FormatFinding(note);
}

// A billing code set up afresh counts record 3 in use though no client ever
// gets it; the opening keeps that count, so the module writes the same
// headers whether or not the billing code was opened in between.
TEST(OpeningRepairTest, TheCountOfAFreshBillingCodeIsNoLeftover) {
  const struct {
    const char* what;
    std::vector<std::string> names;
    std::string header;  // lastUsedRecord and inUseCount as the module leaves them
  } kCases[] = {
      {"no client yet", {}, Padded(" 3", 8) + Padded(" 1", 8)},
      {"one client, on record 4", {"ADAMS"}, Padded(" 4", 8) + Padded(" 2", 8)},
      {"two clients, on records 4 and 5", {"ADAMS", "BAKER"}, Padded(" 5", 8) + Padded(" 3", 8)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    WriteBillingCode(harness, "ACME", c.names);
    std::string key = harness.folder.Read("ACME.KEY");
    for (std::size_t i = 0; i < c.names.size(); ++i)
      key.replace(kKeyLength * (i + 1) + 54, 2, Int16(static_cast<int>(i) + 4));
    harness.folder.Write("ACME.KEY", key);
    Patch(harness, "ACME.AGE", 0, c.header + Padded(" 1", 8));
    harness.folder.Write("ACME.AGE", harness.folder.Read("ACME.AGE") + ZeroRecord(96));
    harness.Keys("\rACME\r");
    harness.Run();
    EXPECT_EQ(harness.folder.Read("ACME.AGE").substr(0, 16), c.header);
  }
  // An import into a billing code without files counts as the module does
  // after O and one client added.
  Harness harness;
  WriteBillingCode(harness, "NEWCO", std::vector<std::string>{});
  for (const char* ext : {".KEY", ".ADD", ".AGE", ".SUM"}) harness.folder.Remove(std::string("NEWCO") + ext);
  std::istringstream in("Billing Name,Name\r\nNEWONE,New One\r\n");
  std::ostringstream err;
  ASSERT_EQ(RunImport(harness.drives, {ImportFormat::kCsv, "NEWCO", "-", false}, in, err, harness.disk), 0)
      << err.str();
  EXPECT_EQ(harness.folder.Read("NEWCO.AGE").substr(0, 16), Padded(" 4", 8) + Padded(" 2", 8));
}

}  // namespace
}  // namespace custaddr::test
