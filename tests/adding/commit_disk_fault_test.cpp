// A disk error, or the end of the run, at any disk call of a new client's
// commit: the next start-up finds every client stored before as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "adding_fixture.h"
#include "files/encoding.h"
#include "support/faulty_disk.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

void CopyFiles(const Harness& from, const Harness& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from.folder.path())) {
    if (entry.is_regular_file())
      to.folder.Write(entry.path().filename().string(), from.folder.Read(entry.path().filename().string()));
  }
}

// Every live billing name of the key file with the bytes of its key, address
// and ageing records.
std::map<std::string, std::string> StoredClients(const Harness& harness) {
  std::map<std::string, std::string> clients;
  const int topRecord = DecodeInt16(KeyRecordOf(harness, 1).substr(12, 2));
  for (int recordNo = 2; recordNo <= topRecord; ++recordNo) {
    const std::string key = KeyRecordOf(harness, recordNo);
    clients[key.substr(0, 12)] = key + AddressRecordOf(harness, DecodeInt16(key.substr(12, 2))) +
                                 AgeingRecordOf(harness, DecodeInt16(key.substr(54, 2)));
  }
  return clients;
}

constexpr std::string_view kOpen = "\rACME\ra";
constexpr std::string_view kEntries = "adams\rAdams Ltd\r712.5\r";

void Prepare(Harness& harness) {
  WriteBillingCode(harness, "ACME", {"SMITH", "JONES"});
  harness.Keys(kOpen);
  harness.Keys(kEntries);
}

TEST(CommitDiskFaultTest, FaultAtAnyCallOfTheCommitLeavesTheStoredClientsAsTheyWere) {
  Harness untouched;
  WriteBillingCode(untouched, "ACME", {"SMITH", "JONES"});
  const auto before = StoredClients(untouched);

  // The disk calls up to the entry screen, then those of the commit.
  Harness entryScreen;
  Prepare(entryScreen);
  entryScreen.Run();
  const FaultyDisk::Counts atEntryScreen = entryScreen.disk.AllCounts();
  Harness committed;
  Prepare(committed);
  committed.Keys("q");
  committed.Run();
  ASSERT_EQ(StoredClients(committed).size(), 3u);
  const std::vector<DiskFault> faults = FaultsAtEveryCall(atEntryScreen, committed.disk.AllCounts());
  // Address record, ageing header, next ageing record, the client's ageing record, key record, key header.
  ASSERT_EQ(committed.disk.Count(DiskCall::kWrite) - entryScreen.disk.Count(DiskCall::kWrite), 6);

  for (const DiskFault& fault : faults) {
    SCOPED_TRACE(fault.Describe() + " of the commit");
    Harness harness;
    Prepare(harness);
    harness.Keys("q");
    const DiskFault fromTheStart{fault.call, atEntryScreen[static_cast<std::size_t>(fault.call)] + fault.n,
                                 fault.stop};
    fromTheStart.ArmOn(harness.disk);
    try {
      harness.Run();
      EXPECT_FALSE(fault.stop);
      EXPECT_NE(harness.FindRow("AT LINE NO.  260  ***"), 0) << harness.Dump();
    } catch (const RunStopped&) {
      EXPECT_TRUE(fault.stop);
    }

    Harness next;
    CopyFiles(harness, next);
    next.Keys("\rACME\razed\rZed Ltd\rq");
    next.Run();
    const auto stored = StoredClients(next);
    for (const auto& [name, bytes] : before) {
      ASSERT_TRUE(stored.contains(name)) << name;
      EXPECT_EQ(stored.at(name), bytes) << name;
    }
    EXPECT_FALSE(stored.contains(Padded("ADAMS", 12))) << "its key header was never written";
    ASSERT_TRUE(stored.contains(Padded("ZED", 12))) << next.Dump();
    EXPECT_EQ(stored.at(Padded("ZED", 12)).substr(57, 128), AddressBytes("Zed Ltd"));
    for (const Finding& finding : CheckBillingCode(next.drives, "B", "ACME").findings) {
      ADD_FAILURE() << FormatFinding(finding);
    }
  }
}

}  // namespace
}  // namespace custaddr::test
