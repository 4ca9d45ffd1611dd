// A run ended while the adding dialogue waits for a key (a SIGTERM or SIGHUP
// there, or the scripted keys running out, which leaves the files exactly as
// the signal would) must leave every client stored before it intact.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "adding_fixture.h"
#include "files/encoding.h"
#include "records/name_index.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

// One client as the next start-up finds it: its key record and the address
// and ageing records it points to.
struct StoredClient {
  std::string key;
  std::string address;
  std::string ageing;
  int addressRecordNo = 0;
  int ageingRecordNo = 0;
  bool operator==(const StoredClient& other) const {
    return key == other.key && address == other.address && ageing == other.ageing;
  }
};

// The live billing names of the key file up to its header's topRecord.
std::map<std::string, StoredClient> StoredClients(const Harness& harness) {
  std::map<std::string, StoredClient> clients;
  const int topRecord = DecodeInt16(KeyRecordOf(harness, 1).substr(12, 2));
  for (int recordNo = 2; recordNo <= topRecord; ++recordNo) {
    const std::string key = KeyRecordOf(harness, recordNo);
    if (key.starts_with(kRemovalMarker)) continue;
    StoredClient client;
    client.key = key;
    client.addressRecordNo = DecodeInt16(key.substr(12, 2));
    client.ageingRecordNo = DecodeInt16(key.substr(54, 2));
    client.address = AddressRecordOf(harness, client.addressRecordNo);
    client.ageing = AgeingRecordOf(harness, client.ageingRecordNo);
    clients[key.substr(0, 12)] = client;
  }
  return clients;
}

// SMITH, a removed client whose address record 3 waits to be reused, and JONES.
void WriteAcme(Harness& harness) {
  WriteBillingCode(harness, "ACME", {"SMITH", "OLD", "JONES"});
  std::string key = harness.folder.Read("ACME.KEY");
  key.replace(0, 57, KeyHeaderBytes(" 3", 4, "U "));
  key.replace(2 * 57, 57, KeyRecordBytes(std::string(kRemovalMarker), 0, 0));
  harness.folder.Write("ACME.KEY", key);
  std::string address = harness.folder.Read("ACME.ADD");
  address.replace(0, 128, AddressHeaderBytes(" 4", " 2"));
  address.replace(2 * 128, 28, Padded(kRemovalMarker, 28));
  harness.folder.Write("ACME.ADD", address);
}

void CopyFiles(const Harness& from, const Harness& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from.folder.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    to.folder.Write(name, from.folder.Read(name));
  }
}

// A refused name, ADAMS into the removed address record with every kind of
// entry, BROWN with an appended address, SMITH.2 sharing SMITH's address and
// changing its street (after a key the question does not take), and the
// empty name that ends adding.
constexpr std::string_view kSession =
    "smith\r"
    "adams\rAdams Ltd\r2Mill Lane\r712.5\r83\r\rq"
    "brown\rBrown & Co\rq"
    "smith.2\rxc\r2New Road\rq"
    "\r";

// The clients stored once the first `typed` keys of the session have been played.
std::map<std::string, StoredClient> StoredAfter(std::string_view typed) {
  Harness harness;
  WriteAcme(harness);
  harness.Keys("\rACME\ra");
  harness.Keys(typed);
  harness.Run();
  return StoredClients(harness);
}

TEST(AddInterruptedTest, RunEndedAtAnyKeyWaitLeavesEveryStoredClientIntact) {
  // What is stored after each client's Q: a run ended later must show that.
  std::vector<std::size_t> written;
  for (std::size_t q = kSession.find('q'); q != std::string_view::npos; q = kSession.find('q', q + 1)) {
    written.push_back(q + 1);
  }
  std::vector<std::map<std::string, StoredClient>> stages = {StoredAfter("")};
  for (const std::size_t keys : written) stages.push_back(StoredAfter(kSession.substr(0, keys)));
  ASSERT_EQ(stages.front().size(), 2u);
  ASSERT_EQ(stages.back().size(), 5u);
  ASSERT_NE(stages.back().at(Padded("SMITH", 12)).address, stages.front().at(Padded("SMITH", 12)).address)
      << "the shared street was changed";

  for (std::size_t keysTyped = 0; keysTyped <= kSession.size(); ++keysTyped) {
    SCOPED_TRACE("ended after " + std::to_string(keysTyped) + " keys of the session");
    Harness ended;
    WriteAcme(ended);
    ended.Keys("\rACME\ra");
    ended.Keys(kSession.substr(0, keysTyped));
    ASSERT_EQ(ended.Run().kind, Outcome::Kind::kScriptEnded);
    std::size_t stage = 0;
    while (stage < written.size() && written[stage] <= keysTyped) ++stage;
    const auto& expected = stages[stage];

    // The next start-up, then one more client.
    Harness next;
    CopyFiles(ended, next);
    next.Keys("\rACME\razed\rZed Ltd\rq");
    next.Run();
    const auto stored = StoredClients(next);
    std::set<int> addressRecords;
    std::set<int> ageingRecords;
    for (const auto& [name, client] : expected) {
      ASSERT_TRUE(stored.contains(name)) << name << "\n" << next.Dump();
      EXPECT_TRUE(stored.at(name) == client) << name;
      addressRecords.insert(stored.at(name).addressRecordNo);
      ageingRecords.insert(stored.at(name).ageingRecordNo);
    }
    EXPECT_EQ(stored.size(), expected.size() + 1) << "only ZED beside them";
    const std::string zed = Padded("ZED", 12);
    ASSERT_TRUE(stored.contains(zed)) << next.Dump();
    EXPECT_EQ(stored.at(zed).address, AddressBytes("Zed Ltd"));
    EXPECT_EQ(stored.at(zed).ageing, ZeroRecord(96));
    EXPECT_FALSE(addressRecords.contains(stored.at(zed).addressRecordNo)) << "ZED shares no address";
    EXPECT_FALSE(ageingRecords.contains(stored.at(zed).ageingRecordNo)) << "ZED shares no ageing record";
    int inIndex = 0;
    for (int position = 1; position <= next.module.clientFiles.nameIndex.indexSize; ++position) {
      if (next.module.clientFiles.nameIndex[position].indexName != kRemovalMarker) ++inIndex;
    }
    EXPECT_EQ(inIndex, static_cast<int>(stored.size())) << "every stored client is in the index";
    const CheckReport report = CheckBillingCode(next.drives, "B", "ACME");
    for (const Finding& finding : report.findings) ADD_FAILURE() << FormatFinding(finding);
  }
}

}  // namespace
}  // namespace custaddr::test
