#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/module_folder.h"

namespace custaddr::e2e {
namespace {

constexpr const char* kMenu = "L  LOOK At/Change/Delete Addresses";

void OpenDemo(PtySession& session) {
  ASSERT_TRUE(session.WaitForText("RETURN  To Continue")) << session.Dump();
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText("Billing Code File Name: ")) << session.Dump();
  session.Send("demo\r");
}

// A ZENTRA that notes it has started and stays until a line is typed, so the
// test can open DEMO while it runs.
void AddLingeringZentra(const ModuleFolder& folder) {
  const std::filesystem::path program = folder.Programs() / "ZENTRA";
  std::ofstream(program) << "#!/bin/sh\necho 'ZENTRA RUNNING'\nread line\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

TEST(OneOperatorTest, ASecondTerminalIsRefusedUntilTheFirstHandsOverAndZentraHoldsNothing) {
  ModuleFolder folder;
  ASSERT_TRUE(folder.PrepareDemo());
  AddLingeringZentra(folder);
  const auto first = folder.Start();
  OpenDemo(*first);
  ASSERT_TRUE(first->WaitForText(kMenu)) << first->Dump();
  const std::string key = folder.temp.Read("DEMO.KEY");

  const auto second = folder.Start();
  OpenDemo(*second);
  ASSERT_TRUE(second->WaitForText("*** ERROR NO.  70  AT LINE NO. ")) << second->Dump();
  ASSERT_TRUE(second->WaitForText("   M  MAIN Menu")) << second->Dump();
  EXPECT_EQ(folder.temp.Read("DEMO.KEY"), key);

  // M sorts, hands over to ZENTRA, and the lock is not handed over with it.
  first->Send("m");
  ASSERT_TRUE(first->WaitForText("ZENTRA RUNNING")) << first->Dump();
  second->Send("\r");
  ASSERT_TRUE(second->WaitForText("Billing Code File Name: ")) << second->Dump();
  second->Send("demo\r");
  EXPECT_TRUE(second->WaitForText(kMenu)) << second->Dump();
}

}  // namespace
}  // namespace custaddr::e2e
