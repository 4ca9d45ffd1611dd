#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "printing/printing_fixture.h"

namespace custaddr::test {
namespace {

// Every file of the folder by name, so two runs can be compared byte for byte.
std::map<std::string, std::string> FolderFiles(const Harness& harness) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(harness.folder.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    files[name] = harness.folder.Read(name);
  }
  return files;
}

enum class Files { kAcme, kAcmeWithoutAddressFile, kAcmeWithoutKeyFile };

struct RunResult {
  Outcome::Kind outcome;
  std::map<std::string, std::string> files;
  std::string printed;
};

// The keys up to a question; then, when given, one key without a character:
// typed ahead of the polls of a printout, or once the question waits; then
// the keys after it.
RunResult RunTo(Files files, int clients, std::string_view keys, int scanCode, bool typedAhead,
                std::string_view then, Harness& harness) {
  WriteClients(harness, NumberedClients(clients), "U ");
  harness.AddProgram("ZENTRA");
  if (files == Files::kAcmeWithoutAddressFile) harness.folder.Remove("ACME.ADD");
  if (files == Files::kAcmeWithoutKeyFile) harness.folder.Remove("ACME.KEY");
  harness.Keys(keys);
  if (scanCode != 0) {
    const std::string key = {'\0', static_cast<char>(scanCode)};
    if (typedAhead) {
      harness.Keys(key);
    } else {
      harness.KeysAtNextWait(key);
    }
  }
  harness.Keys(then);
  const Outcome::Kind outcome = harness.Run().kind;
  return {outcome, FolderFiles(harness), harness.printerPort.Bytes()};
}

// A key without a character (an arrow, End, a function key) answers no
// question: the dialogue asks again (or takes it as any other key that is no
// answer) and nothing is written or printed. Each key's scan code is the
// letter that would answer the question.
TEST(KeyWithoutACharacterTest, AnswersNoQuestionOfAnyDialogue) {
  struct Case {
    const char* what;
    Files files;
    int clients;
    std::string_view keys;
    int scanCode;
    bool typedAhead;
    std::string_view shown;  // on the screen afterwards: the question asked again, or its "no"
    std::string_view then = "";
  };
  const Case kCases[] = {
      {"opening screen, right arrow (M)", Files::kAcme, 2, "", 77, false, "RETURN  To Continue"},
      {"opening screen, Shift-F5 (X)", Files::kAcme, 2, "", 88, false, "RETURN  To Continue"},
      {"module menu, right arrow (M)", Files::kAcme, 2, "\rACME\r", 77, false, "M  MAIN MENU"},
      {"module menu, Shift-F5 (X)", Files::kAcme, 2, "\rACME\r", 88, false, "M  MAIN MENU"},
      {"module menu, down arrow (P)", Files::kAcme, 2, "\rACME\r", 80, false, "M  MAIN MENU"},
      {"module menu, F7 (A)", Files::kAcme, 2, "\rACME\r", 65, false, "M  MAIN MENU"},
      {"missing address file, End (O)", Files::kAcmeWithoutAddressFile, 2, "\rACME\r", 79, false,
       "O To Open New File or RETURN to Re-enter Name"},
      {"missing key file, End (O)", Files::kAcmeWithoutKeyFile, 2, "\rACME\r", 79, false,
       "O To Open New File or RETURN to Re-enter Name"},
      {"print menu, End (O)", Files::kAcme, 2, "\rACME\rP", 79, false, "B  Print BILLING Names"},
      {"print menu, F8 (B)", Files::kAcme, 2, "\rACME\rP", 66, false, "B  Print BILLING Names"},
      {"address printout form, End (O)", Files::kAcme, 2, "\rACME\rPC/\r", 79, false,
       "Print Phone #'s & Everything, E, Or Only Address, O ?"},
      {"address printout running, F7 (A)", Files::kAcme, 2, "\rACME\rPC/\rE\r", 65, true,
       "B  Print BILLING Names"},
      {"billing-name printout running, F7 (A)", Files::kAcme, 2, "\rACME\rPB\r", 65, true,
       "B  Print BILLING Names"},
      {"change of paper, F7 (A)", Files::kAcme, 60, "\rACME\rPP\r", 65, false,
       "CHANGE PAPER THEN PRESS RETURN TO CONTINUE"},
      {"entry screen, F10 (D)", Files::kAcme, 2, "\rACME\rL/\r", 68, false,
       "RETURN  RETURNS To The Previous"},
      {"erase question, Shift-F6 (Y): no", Files::kAcme, 2, "\rACME\rL/\rE", 89, false,
       "RETURN  RETURNS To The Previous"},
      // One key answers the rate version, and any key but a digit stores 0.
      {"change of line 9, End", Files::kAcme, 2, "\rACME\rL/\r9", 79, false,
       "What's The New Entry For # 9 ?"},
      {"adding's rate variation, End", Files::kAcme, 2, "\rACME\rANEW\r\r858", 79, false,
       "Billing Name You Wish To Add?", "7Q"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Harness without;
    const RunResult before = RunTo(c.files, c.clients, c.keys, 0, false, c.then, without);
    Harness with;
    const RunResult after = RunTo(c.files, c.clients, c.keys, c.scanCode, c.typedAhead, c.then, with);
    EXPECT_EQ(after.outcome, Outcome::Kind::kScriptEnded);
    EXPECT_NE(with.FindShownRow(c.shown), 0) << with.Dump();
    EXPECT_EQ(after.files, before.files) << "nothing written";
    EXPECT_EQ(after.printed, before.printed);
  }
}

}  // namespace
}  // namespace custaddr::test
