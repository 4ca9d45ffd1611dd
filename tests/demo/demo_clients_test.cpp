#include "demo/demo_clients.h"

#include <gtest/gtest.h>

#include "records/key_file.h"
#include "support/client_fixture.h"
#include "support/harness.h"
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

}  // namespace
}  // namespace custaddr::test
