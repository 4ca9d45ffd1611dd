#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/module_folder.h"
#include "tools/consistency_checker.h"

namespace custaddr::e2e {
namespace {

// One key wait: what to type to reach it, each part sent once the text after
// it shows, and the text that shows at the wait itself.
struct Stage {
  const char* send;
  const char* shows;
};
struct KeyWait {
  const char* name;
  std::vector<Stage> stages;
};

constexpr const char* kMenu = "L  LOOK At/Change/Delete Addresses";
constexpr const char* kOakEntry = "  Name:         1) Oak Lodge Hotel";

const std::vector<Stage> kToMenu = {
    {"", "RETURN  To Continue"}, {"\r", "Billing Code File Name: "}, {"demo\r", kMenu}};

std::vector<Stage> Then(std::vector<Stage> stages, std::initializer_list<Stage> more) {
  stages.insert(stages.end(), more);
  return stages;
}

const std::vector<Stage> kToOak = Then(kToMenu, {{"l", "NAME To Look For Or Print"}, {"oak\r", kOakEntry}});
// A new client's first line is asked for at once; its entry screen follows.
const std::vector<Stage> kToNewName =
    Then(kToMenu, {{"a", "Billing Name You Wish To Add?"}, {"newco\r", "What's The Entry For No. 1"}});
const std::vector<Stage> kToNewEntryScreen = Then(kToNewName, {{"Mill Farm\r", "1) Mill Farm"}});
const std::vector<Stage> kToPrintMenu = Then(kToMenu, {{"p", "RETURN  To Return to Previous Menu"}});
const std::vector<Stage> kToPrinterSetUp = Then(
    kToPrintMenu,
    {{"o", "NAME To Look For Or Print"}, {"/\r", "Only Address, O ?"}, {"e", "PRESS RETURN WHEN READY"}});

const KeyWait kKeyWaits[] = {
    {"OpeningScreen", {{"", "RETURN  To Continue"}}},
    {"BillingCodePrompt", {{"", "RETURN  To Continue"}, {"\r", "Billing Code File Name: "}}},
    {"BillingCodePromptHalfTyped",
     {{"", "RETURN  To Continue"}, {"\r", "Billing Code File Name: "}, {"de", "Name: de"}}},
    {"SubtotalsMissing",
     {{"", "RETURN  To Continue"},
      {"\r", "Billing Code File Name: "},
      {"notot\r", "-----  PRESS RETURN NOW -----"}}},
    {"BillingCodesMissing",
     {{"", "RETURN  To Continue"}, {"\r", "Billing Code File Name: "}, {"nocde\r", "RATE SET UP MENU"}}},
    {"MissingAddressFile",
     {{"", "RETURN  To Continue"},
      {"\r", "Billing Code File Name: "},
      {"fresh\r", "RETURN to Re-enter Name"}}},
    {"MissingKeyFile",
     {{"", "RETURN  To Continue"},
      {"\r", "Billing Code File Name: "},
      {"half\r", "RETURN to Re-enter Name"}}},
    {"ModuleMenu", kToMenu},
    {"LookUpPrompt", Then(kToMenu, {{"l", "NAME To Look For Or Print"}})},
    {"LookUpPromptHalfTyped", Then(kToMenu, {{"l", "NAME To Look For Or Print"}, {"oa", "oa"}})},
    {"EntryScreen", kToOak},
    {"EntryScreenAfterBrowsing", Then(kToOak, {{" ", "  Name:         1) Oakley Motors"}})},
    {"ChangeOfAnAddressLine", Then(kToOak, {{"2", "What's The New Entry For # 2 ?"}})},
    {"ChangeOfAnAddressLineHalfTyped",
     Then(kToOak, {{"2", "What's The New Entry For # 2 ?"}, {"Mill", "Mill"}})},
    {"ChangeOfTheBillingName", Then(kToOak, {{"6", "What's The New Entry For # 6 ?"}})},
    {"ChangeOfTheRateVersion", Then(kToOak, {{"9", "What's The New Entry For # 9 ?"}})},
    {"BalanceScreen", Then(kToOak, {{"8", "RETURN Or SPACE When Done"}})},
    {"BalanceScreenAmount",
     Then(kToOak, {{"8", "RETURN Or SPACE When Done"}, {"1", "New Amount For No. 1"}})},
    {"EraseQuestion", Then(kToOak, {{"e", "ARE YOU SURE YOU WANT TO ERASE"}})},
    {"NewBillingName", Then(kToMenu, {{"a", "Billing Name You Wish To Add?"}})},
    {"NewBillingNameHalfTyped", Then(kToMenu, {{"a", "Billing Name You Wish To Add?"}, {"new", "new"}})},
    {"AddressCopyQuestion",
     Then(kToMenu, {{"a", "Billing Name You Wish To Add?"}, {"cedar.new\r", "C To Copy Address"}})},
    {"NewClientFirstLine", kToNewName},
    {"NewClientFirstLineHalfTyped", Then(kToNewName, {{"Mill", "Mill"}})},
    {"NewClientEntryScreen", kToNewEntryScreen},
    {"NewClientLine", Then(kToNewEntryScreen, {{"\r", "What's The Entry For No. 2"}})},
    {"NewClientBalance", Then(kToNewEntryScreen, {{"7", "What's The Entry For No. 7"}})},
    {"NewClientRateVersion", Then(kToNewEntryScreen, {{"8", "What's The Entry For No. 8"}})},
    {"PrintMenu", kToPrintMenu},
    {"PrintLookUpPrompt", Then(kToPrintMenu, {{"c", "NAME To Look For Or Print"}})},
    {"PrintoutForm", Then(kToPrintMenu, {{"c", "NAME To Look For Or Print"}, {"/\r", "Only Address, O ?"}})},
    {"PrinterSetUp", kToPrinterSetUp},
    {"ChangePaperPause", Then(kToPrinterSetUp, {{"\r", "CHANGE PAPER THEN PRESS RETURN TO CONTINUE"}})},
    {"BillingNamePrinterSetUp", Then(kToPrintMenu, {{"b", "PRESS RETURN WHEN READY"}})},
};

struct SignalCase {
  const KeyWait* wait;
  int signal;
};

std::string CaseName(const SignalCase& c) {
  return std::string(c.wait->name) + (c.signal == SIGTERM ? "_SIGTERM" : "_SIGHUP");
}

void PrintTo(const SignalCase& c, std::ostream* out) { *out << CaseName(c); }

std::vector<SignalCase> AllCases() {
  std::vector<SignalCase> cases;
  for (const KeyWait& wait : kKeyWaits) {
    for (const int signal : {SIGTERM, SIGHUP}) cases.push_back({&wait, signal});
  }
  return cases;
}

// DEMO, and the billing code names that lead to the screens before the files
// are open: NOTOT without subtotals, NOCDE without billing codes, FRESH
// without client files, HALF with an address file but no key file.
void Prepare(const ModuleFolder& folder) {
  ASSERT_TRUE(folder.PrepareDemo());
  for (const char* name : {"NOCDE.TOT", "FRESH.TOT", "FRESH0.CDE", "HALF.TOT", "HALF0.CDE", "HALF.ADD"})
    folder.temp.Write(name, "");
}

class SignalAtKeyWaitTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalAtKeyWaitTest, EndsWith128PlusItsNumberAndLeavesSoundFiles) {
  const SignalCase& c = GetParam();
  ModuleFolder folder;
  Prepare(folder);
  for (const char* program : {"ZENTRA", "TARVOS", "SUMVOX"}) folder.AddStandIn(program);
  const auto session = folder.Start();
  for (const Stage& stage : c.wait->stages) {
    session->Send(stage.send);
    ASSERT_TRUE(session->WaitForText(stage.shows)) << "waiting for " << stage.shows << "\n"
                                                   << session->Dump();
  }

  session->Signal(c.signal);
  const auto status = session->WaitForExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 128 + c.signal);
  EXPECT_TRUE(session->TerminalCooked());
  for (const char* program : {"ZENTRA", "TARVOS", "SUMVOX"}) EXPECT_FALSE(folder.Marker(program)) << program;

  DriveMap drives;
  drives.SetFolder(0, folder.temp.path());
  const CheckReport report = CheckBillingCode(drives, "B", "DEMO");
  std::string findings = report.unreadable.value_or("");
  for (const Finding& finding : report.findings) findings += "\n" + FormatFinding(finding);
  EXPECT_TRUE(report.Clean()) << findings;
  EXPECT_FALSE(std::filesystem::exists(folder.temp.path() / "FRESH.KEY"));
  EXPECT_FALSE(std::filesystem::exists(folder.temp.path() / "HALF.KEY"));
}

INSTANTIATE_TEST_SUITE_P(EveryKeyWait, SignalAtKeyWaitTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<SignalCase>& param) {
                           return CaseName(param.param);
                         });

}  // namespace
}  // namespace custaddr::e2e
