#include <gtest/gtest.h>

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

}  // namespace
}  // namespace custaddr::e2e
