#include "startup/error_trap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/locations.h"
#include "support/harness.h"

namespace custaddr::test {
namespace {

TEST(ErrorTrapTest, GeneralErrorLineNamesTheNumberAndTheLocation) {
  Harness harness;
  harness.screen().PrintText("OLD TEXT");
  const Next next = ErrorTrap(harness.module, 61, 12);
  EXPECT_EQ(next.step, Step::kOpeningKeyLines);
  EXPECT_EQ(harness.Line(1), std::string(14, ' ') + "*** ERROR NO.  61  AT LINE NO.  12  ***");
  EXPECT_EQ(harness.screen().CursorRow(), 2);
}

TEST(ErrorTrapTest, ConfigurationStepHandsOverToZentra) {
  Harness harness;
  harness.AddProgram("ZENTRA");
  const Next next = ErrorTrap(harness.module, 53, location::kConfiguration);
  EXPECT_EQ(next.step, Step::kChained);
  EXPECT_EQ(harness.module.chainProgram.filename(), "ZENTRA");
}

TEST(ErrorTrapTest, ReturnAfterTheErrorLineAsksForTheBillingCodeName) {
  Harness harness;
  harness.WriteDiskDrive("B\r\n40\r\n1\r\n");
  harness.Keys("\r");
  harness.Run();
  EXPECT_NE(harness.FindRow("Billing Code File Name: "), 0) << harness.Dump();
}

// The log takes each error with its cause; one it cannot write is told
// afterwards, and the trap shows its screen all the same.
TEST(ErrorTrapTest, EachErrorGoesToTheLogWithItsCause) {
  Harness harness;
  const std::filesystem::path log = harness.folder.path() / "custaddr.log";
  harness.module.errorLog = ErrorLog(log, false);
  harness.module.clientFiles.billingCodeName = "ACME";
  ErrorTrap(harness.module, 61, 260, "B/ACME.ADD: No space left on device");
  ErrorTrap(harness.module, 25, 720, "print command lp: exit status 1");
  const std::string lines = harness.folder.Read("custaddr.log");
  EXPECT_NE(lines.find("] ACME: error 61 at line 260: B/ACME.ADD: No space left on device\n"),
            std::string::npos)
      << lines;
  EXPECT_TRUE(lines.ends_with("] ACME: error 25 at line 720: print command lp: exit status 1\n")) << lines;
  EXPECT_EQ(harness.module.errorLog.Last(), "ACME: error 25 at line 720: print command lp: exit status 1");

  harness.module.errorLog = ErrorLog(harness.folder.path() / "no-such-folder" / "custaddr.log", false);
  EXPECT_EQ(ErrorTrap(harness.module, 61, 12, "a cause").step, Step::kOpeningKeyLines);
  EXPECT_EQ(harness.Line(1), std::string(14, ' ') + "*** ERROR NO.  61  AT LINE NO.  12  ***");
  EXPECT_NE(harness.module.errorLog.WriteFailure().find("custaddr.log: No such file or directory"),
            std::string::npos)
      << harness.module.errorLog.WriteFailure();
}

}  // namespace
}  // namespace custaddr::test
