// A disk error at any write of a new client's commit: the error trap takes
// over, and the next start-up finds every client stored before as it was.
//
// Until the files layer offers its own seam, the writes are failed where they
// leave the process: this test program's pwrite stands in front of the C
// library's and refuses the chosen write with ENOSPC.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "adding_fixture.h"
#include "files/encoding.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

// Counts the writes from the moment it is armed; fails the one numbered failAt.
struct WriteFault {
  bool armed = false;
  int written = 0;
  int failAt = 0;
};

WriteFault& TheWriteFault() {
  static WriteFault fault;
  return fault;
}

// Arms the count for the lifetime of the object.
class CountedWrites {
 public:
  explicit CountedWrites(int failAt = 0) { TheWriteFault() = {true, 0, failAt}; }
  ~CountedWrites() { TheWriteFault() = {}; }
  CountedWrites(const CountedWrites&) = delete;
  CountedWrites& operator=(const CountedWrites&) = delete;
  int Written() const { return TheWriteFault().written; }
};

}  // namespace
}  // namespace custaddr::test

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  static const auto next = reinterpret_cast<Pwrite>(dlsym(RTLD_NEXT, "pwrite"));
  custaddr::test::WriteFault& fault = custaddr::test::TheWriteFault();
  if (fault.armed && ++fault.written == fault.failAt) {
    errno = ENOSPC;
    return -1;
  }
  return next(fd, bytes, count, offset);
}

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

TEST(CommitDiskFaultTest, FailedWriteOfTheCommitLeavesTheStoredClientsAsTheyWere) {
  Harness untouched;
  WriteBillingCode(untouched, "ACME", {"SMITH", "JONES"});
  const auto before = StoredClients(untouched);

  // The writes up to the entry screen, then those of the commit.
  int beforeCommit = 0;
  {
    Harness harness;
    Prepare(harness);
    const CountedWrites writes;
    harness.Run();
    beforeCommit = writes.Written();
  }
  int commitWrites = 0;
  {
    Harness harness;
    Prepare(harness);
    harness.Keys("q");
    const CountedWrites writes;
    harness.Run();
    commitWrites = writes.Written() - beforeCommit;
    ASSERT_EQ(StoredClients(harness).size(), 3u);
  }
  // Address record, ageing header, next ageing record, the client's ageing record, key record, key header.
  ASSERT_EQ(commitWrites, 6);

  for (int failed = 1; failed <= commitWrites; ++failed) {
    SCOPED_TRACE("write " + std::to_string(failed) + " of the commit fails");
    Harness harness;
    Prepare(harness);
    harness.Keys("q");
    {
      const CountedWrites writes(beforeCommit + failed);
      harness.Run();
    }
    EXPECT_EQ(harness.Line(1), kZone + "*** ERROR NO.  61  AT LINE NO.  260  ***") << harness.Dump();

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
