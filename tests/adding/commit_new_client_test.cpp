#include "adding/commit_new_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adding_fixture.h"
#include "files/encoding.h"

namespace custaddr::test {
namespace {

struct Written {
  std::string file;
  off_t offset;
  std::string bytes;
  bool operator==(const Written&) const = default;
};

std::vector<Written> WritesOf(const FaultyDisk& disk) {
  std::vector<Written> writes;
  for (const FaultyDisk::Entry& entry : disk.Journal()) {
    if (entry.call == DiskCall::kWrite)
      writes.push_back({entry.path.filename().string(), entry.offset, entry.bytes});
  }
  return writes;
}

// SMITH and JONES stored (ageing header 4, 2); ADAMS gets address record 4,
// key record 4 and ageing record 5, and record 6 is made ready for the next
// client. Every record goes to the disk whole, in this order.
TEST(CommitNewClientTest, WritesTheClientInItsOrder) {
  constexpr std::string_view kEntries = "adams\rAdams Ltd\r6re: x\r712.5\r83";
  Harness entryScreen;
  StartAdding(entryScreen, {"SMITH", "JONES"});
  entryScreen.Keys(kEntries);
  entryScreen.Run();
  const std::size_t before = WritesOf(entryScreen.disk).size();
  Harness harness;
  StartAdding(harness, {"SMITH", "JONES"});
  harness.Keys(kEntries);
  harness.Keys("q");
  harness.Run();
  std::vector<Written> writes = WritesOf(harness.disk);
  writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));

  const std::vector<Written> expected = {
      {"ACME.ADD", 3 * 128, AddressBytes("Adams Ltd")},
      {"ACME.AGE", 0, AgeingHeaderBytes(" 5", " 3", " 1")},
      {"ACME.AGE", 5 * 96, ZeroRecord(96)},
      {"ACME.AGE", 4 * 96, OpeningBalanceRecord(1, 12.5)},
      {"ACME.KEY", 3 * 57, NewKeyRecordBytes("ADAMS", 4, "re: x", 5, "3")},
      {"ACME.KEY", 0, KeyHeaderBytes(" 4", 4, "U ")},
  };
  EXPECT_EQ(writes, expected) << harness.Dump();
}

}  // namespace
}  // namespace custaddr::test
