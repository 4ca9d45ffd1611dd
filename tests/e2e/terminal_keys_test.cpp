#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/module_folder.h"

namespace custaddr::e2e {
namespace {

// The billing code name prompt's field starts at row 3, column 39.
constexpr int kFieldRow = 3;
constexpr int kFieldColumn = 39;

class TerminalKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.temp.Write("DISKDRVE", "B\r\n");
    session_ = folder_.Start();
    ASSERT_TRUE(session_->WaitForText("CUSTOMER ADDRESS MODULE")) << session_->Dump();
    session_->Send("\r");
    ASSERT_TRUE(session_->WaitForCursor(kFieldRow, kFieldColumn)) << session_->Dump();
  }

  // True once the field holds exactly this text with the cursor behind it.
  bool FieldShows(std::string_view text, int length) {
    return session_->WaitFor([&] {
      return session_->Text(kFieldRow, kFieldColumn, length) == text &&
             session_->Cursor() == std::pair{kFieldRow, kFieldColumn + length};
    });
  }

  ModuleFolder folder_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(TerminalKeysTest, ThePromptFieldIsShadedInCodePage437) {
  EXPECT_EQ(session_->Text(kFieldRow, 15, 24), "Billing Code File Name: ");
  EXPECT_EQ(session_->Text(kFieldRow, kFieldColumn, 7), "░░░░░░░");
}

TEST_F(TerminalKeysTest, EditingKeysArriveAsDosKeys) {
  // Both backspace codes remove a character; é is typed as its CP437 byte.
  session_->Send("AB\x7f");
  session_->Send("C\b");
  session_->Send("é");
  ASSERT_TRUE(FieldShows("Aé", 2)) << session_->Dump();

  // Keys without a character give 0 and a scan code, which the line editor
  // ignores; Ctrl-C is a key like any other in raw mode. Sent as bytes, any of
  // them would show up in the field.
  for (const Key key : {Key::kF1, Key::kF5, Key::kF12, Key::kUp, Key::kDown, Key::kRight, Key::kHome,
                        Key::kEnd, Key::kPageUp, Key::kPageDown, Key::kInsert, Key::kDelete}) {
    session_->Send(key);
  }
  session_->Send("\x03");
  session_->Send(std::string_view("\0", 1));  // Ctrl-@: a bare 0 would make the Z read as a scan code
  session_->Send("Z");
  ASSERT_TRUE(FieldShows("AéZ", 3)) << session_->Dump();

  session_->Send(Key::kLeft);
  ASSERT_TRUE(FieldShows("Aé", 2)) << session_->Dump();

  // Esc on its own, told from the start of a key sequence by the short delay.
  session_->Send("\x1b");
  ASSERT_TRUE(FieldShows("", 0)) << session_->Dump();
  session_->Send("Q");
  EXPECT_TRUE(FieldShows("Q", 1)) << session_->Dump();
}

TEST_F(TerminalKeysTest, CharactersWithoutACodePage437FormArriveAsTheStandIn) {
  session_->Send("A€☺中");
  EXPECT_TRUE(FieldShows("A???", 4)) << session_->Dump();
}

// End at the missing address file's question answers nothing: the question is
// asked again, and RETURN then goes back to the prompt with no file made.
TEST_F(TerminalKeysTest, EndAtTheOpenNewFileQuestionMakesNoFile) {
  folder_.temp.Write("DEMO.TOT", "");
  folder_.temp.Write("DEMO0.CDE", "");
  session_->Send("demo\r");
  ASSERT_TRUE(session_->WaitForText("O To Open New File or RETURN to Re-enter Name")) << session_->Dump();
  session_->Send(Key::kEnd);
  session_->Send("\r");
  ASSERT_TRUE(session_->WaitFor([&] {
    return session_->Text(kFieldRow, 15, 24) == "Billing Code File Name: " &&
           session_->Dump().find("NOT FOUND") == std::string::npos;
  })) << session_->Dump();
  EXPECT_FALSE(folder_.temp.Exists("DEMO.ADD"));
  EXPECT_FALSE(folder_.temp.Exists("DEMO.KEY"));
}

// Only changed cells are sent between key waits; a resize repaints the whole
// screen, so the terminal shows exactly the text screen again.
TEST_F(TerminalKeysTest, AResizeRepaintsTheScreenAsItWas) {
  session_->Send("AB");
  ASSERT_TRUE(FieldShows("AB", 2)) << session_->Dump();
  const std::string prompt = session_->Row(kFieldRow);
  const CellColour field = session_->Colour(kFieldRow, kFieldColumn + 5);

  const auto showsThePrompt = [&] {
    return session_->Row(kFieldRow).substr(0, prompt.size()) == prompt &&
           session_->Cursor() == std::pair{kFieldRow, kFieldColumn + 2};
  };
  session_->Resize(30, 100);
  ASSERT_TRUE(session_->WaitFor(showsThePrompt)) << session_->Dump();
  session_->Resize(20, 60);
  ASSERT_TRUE(session_->WaitForText("80 columns by 25 rows")) << session_->Dump();
  session_->Resize(25, 80);
  ASSERT_TRUE(session_->WaitFor(showsThePrompt)) << session_->Dump();
  EXPECT_FALSE(session_->WaitForText("80 columns by 25 rows", milliseconds{0})) << session_->Dump();
  const CellColour after = session_->Colour(kFieldRow, kFieldColumn + 5);
  EXPECT_EQ(after.foreground, field.foreground);
  EXPECT_EQ(after.background, field.background);

  // Typing goes on where it was, drawn cell by cell.
  session_->Send("C");
  EXPECT_TRUE(FieldShows("ABC", 3)) << session_->Dump();
  EXPECT_EQ(session_->Text(kFieldRow, kFieldColumn + 3, 4), "░░░░");
}

// Sequences the terminal's description does not list, mouse reports and an
// empty paste are read whole: none of their characters is taken for a key of
// the entry screen (a digit opens a line, a blank shows the next entry).
TEST(TerminalSequencesTest, SequencesBeyondTheDescriptionDoNothingOnTheEntryScreen) {
  struct Case {
    const char* term;
    std::vector<std::string_view> sequences;
  };
  const Case kCases[] = {
      {"vt100", {"\x1b[15~", "\x1b[1~", "\x1b[<0;10;5M", "\x1b[<0;10;5m", "\x1b[M !!", "\x1b[32;10;5M"}},
      {"xterm-256color", {"\x1b[1~", "\x1b[4~", "\x1b[200~\x1b[201~", "\x1b[1;5H", "\x1b[25~"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term);
    ModuleFolder folder;
    ASSERT_TRUE(folder.PrepareDemo());
    folder.term = c.term;
    const auto session = folder.Start({"DEMO", "oak"});
    ASSERT_TRUE(session->WaitForText("  Name:         1) Oak Lodge Hotel")) << session->Dump();
    ASSERT_TRUE(session->WaitForCursor(21, 3)) << session->Dump();
    for (const std::string_view sequence : c.sequences) session->Send(sequence);
    session->Send("2");
    ASSERT_TRUE(session->WaitForText("What's The New Entry For # 2 ?")) << session->Dump();
    EXPECT_TRUE(session->WaitForText("  Name:         1) Oak Lodge Hotel")) << session->Dump();
  }
}

// A terminal set to ISO-8859-1 gets the screen in its own bytes, with one-cell
// stand-ins for what the set lacks, and its typed bytes arrive in CP437.
TEST(TerminalCharsetTest, ALatin1TerminalShowsAndTypesItsOwnCharacters) {
  ModuleFolder folder;
  folder.temp.Write("DISKDRVE", "B\r\n");
  const std::filesystem::path locales = folder.temp.path() / "locales";
  std::filesystem::create_directories(locales);
  if (std::system("command -v localedef >/dev/null 2>&1") != 0) GTEST_SKIP() << "localedef is not installed";
  const std::string build =
      "localedef -i fr_FR -f ISO-8859-1 '" + (locales / "fr_FR.ISO-8859-1").string() + "' >/dev/null 2>&1";
  std::system(build.c_str());
  ASSERT_TRUE(std::filesystem::exists(locales / "fr_FR.ISO-8859-1" / "LC_CTYPE"))
      << "localedef made no fr_FR.ISO-8859-1 (Debian: the package locales)";
  folder.environment = {{"LOCPATH", locales.string()}, {"LANG", "fr_FR.ISO-8859-1"}};
  folder.latin1 = true;

  const auto session = folder.Start();
  ASSERT_TRUE(session->WaitForText("CUSTOMER ADDRESS MODULE")) << session->Dump();
  session->Send("\r");
  ASSERT_TRUE(session->WaitForCursor(kFieldRow, kFieldColumn)) << session->Dump();
  EXPECT_EQ(session->Text(kFieldRow, 15, 31), "Billing Code File Name: #######");

  // e-acute and A-grave in ISO-8859-1: CP437 has the first, not the second.
  session->Send("Caf\xE9\xC0");
  ASSERT_TRUE(session->WaitFor([&] { return session->Text(kFieldRow, kFieldColumn, 7) == "Café?##"; }))
      << session->Dump();
  session->Send("\x7f");
  ASSERT_TRUE(session->WaitFor([&] { return session->Text(kFieldRow, kFieldColumn, 7) == "Café ##"; }))
      << session->Dump();
  EXPECT_EQ(session->Cursor(), (std::pair{kFieldRow, kFieldColumn + 4}));
  EXPECT_NE(session->Output().find('\xE9'), std::string::npos) << "é in its ISO-8859-1 byte";
  EXPECT_EQ(session->Output().find("\xC3"), std::string::npos) << "UTF-8 written to a Latin-1 terminal";
  EXPECT_EQ(session->Output().find("\xE2"), std::string::npos) << "UTF-8 written to a Latin-1 terminal";
}

}  // namespace
}  // namespace custaddr::e2e
