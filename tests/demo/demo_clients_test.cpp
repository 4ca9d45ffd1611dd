#include "demo/demo_clients.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "records/key_file.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "text/dos_error.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

constexpr std::size_t kKeyLength = 57;

TEST(DemoClientsTest, WritesADozenSortedClientsTheModuleOpens) {
  Harness writer;
  ASSERT_TRUE(WriteDemoClients(writer.module.clientFiles));
  const std::string key = writer.folder.Read("DEMO.KEY");
  ASSERT_EQ(key.size(), 14 * kKeyLength);
  EXPECT_EQ(key.substr(0, 16), Padded(" 14", 12) + Int16(14) + "S ");
  std::string previous;
  for (int recordNo = 2; recordNo <= 14; ++recordNo) {
    const std::string name = key.substr(kKeyLength * static_cast<std::size_t>(recordNo - 1), 12);
    EXPECT_LT(previous, name) << "in name order";
    previous = name;
  }
  // CEDAR and CEDAR.SHOP share one address record.
  const auto addressOf = [&](std::string_view name) {
    const std::size_t at = key.find(Padded(name, 12));
    return key.substr(at + 12, 2);
  };
  EXPECT_EQ(addressOf("CEDAR"), addressOf("CEDAR.SHOP"));
  EXPECT_NE(addressOf("CEDAR"), addressOf("ASH"));
  EXPECT_TRUE(CheckBillingCode(writer.drives, "B", "DEMO").Clean());

  Harness module;
  module.folder.Write("DEMO.KEY", key);
  for (const char* file : {"DEMO.ADD", "DEMO.AGE", "DEMO.SUM"})
    module.folder.Write(file, writer.folder.Read(file));
  module.WriteDiskDrive("B\r\n");
  module.module.commandTail = "DEMO hazel";
  module.Keys("8");
  module.Run();
  EXPECT_EQ(module.Line(3), std::string(14, ' ') + "Client: HAZEL") << module.Dump();
  EXPECT_EQ(module.Line(8).substr(14), "     = Total Due As Of Bill Ending  6-30-24 :     145.50");
}

TEST(DemoClientsTest, NeverWritesOverAnExistingKeyFile) {
  Harness harness;
  harness.folder.Write("DEMO.KEY", "kept");
  EXPECT_FALSE(WriteDemoClients(harness.module.clientFiles));
  EXPECT_EQ(harness.folder.Read("DEMO.KEY"), "kept");
  EXPECT_FALSE(harness.folder.Exists("DEMO.ADD"));
}

std::set<std::string> Names(const Harness& harness) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(harness.folder.path()))
    names.insert(entry.path().filename().string());
  return names;
}

// The demo makes its files only where DEMO has none, as the import does: a
// file of DEMO already there, or something that is no file under one of its
// names, stops it with nothing made or written over.
TEST(DemoClientsTest, NeverMakesFilesBesideOnesThatAreThere) {
  struct Case {
    const char* what;
    std::function<void(Harness&)> prepare;
    int error;
  };
  const Case kCases[] = {
      {"an address file", [](Harness& h) { h.folder.Write("DEMO.ADD", "kept"); }, dos_error::kFileNotFound},
      {"an ageing file", [](Harness& h) { h.folder.Write("DEMO.AGE", "kept"); }, dos_error::kFileNotFound},
      {"a pipe under the address file's name",
       [](Harness& h) { ASSERT_EQ(::mkfifo((h.folder.path() / "DEMO.ADD").c_str(), 0600), 0); },
       dos_error::kPathAccessError},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    c.prepare(harness);
    const std::set<std::string> before = Names(harness);
    try {
      WriteDemoClients(harness.module.clientFiles);
      ADD_FAILURE() << "wrote the demo";
    } catch (const DosError& error) {
      EXPECT_EQ(error.Number(), c.error);
    }
    EXPECT_EQ(Names(harness), before);
    for (const char* file : {"DEMO.ADD", "DEMO.AGE"}) {
      if (!std::filesystem::is_regular_file(harness.folder.path() / file)) continue;
      EXPECT_EQ(harness.folder.Read(file), "kept") << file;
    }
  }
}

}  // namespace
}  // namespace custaddr::test
