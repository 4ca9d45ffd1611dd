#include "startup/error_trap.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace custaddr::test
