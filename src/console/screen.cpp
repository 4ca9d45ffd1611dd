#include "console/screen.h"

#include "console/print_line.h"
#include "text/dos_error.h"

namespace custaddr {

namespace {

constexpr int kMaxForeground = 31;
constexpr int kMaxBackground = 15;
constexpr int kBlinkForeground = 16;
constexpr std::uint8_t kBlinkBit = 0x80;
// The cursor's scan lines lie within a 32-line cell, as the BIOS takes them.
constexpr int kMaxCursorLine = 31;

void Refuse(const char* what) { throw DosError(dos_error::kIllegalFunctionCall, what); }

std::uint8_t BuildAttribute(int foreground, int background) {
  const int colour = foreground >= kBlinkForeground ? foreground - kBlinkForeground : foreground;
  const int blink = foreground >= kBlinkForeground ? kBlinkBit : 0;
  return static_cast<std::uint8_t>(((background & 7) << 4) | (colour & 15) | blink);
}

}  // namespace

static_assert(Screen::kColumns == kLineWidth);

// The screen as the line rules see it: its cursor column never passes 80,
// because the character in column 80 moves the cursor to the next row.
class Screen::Line {
 public:
  explicit Line(Screen& screen) : screen_(screen) {}
  int LineColumn() const { return screen_.column_; }
  void EndLine() { screen_.PrintNewLine(); }
  void WriteOnLine(std::string_view text) {
    for (const char character : text) screen_.PutCharacter(static_cast<std::uint8_t>(character));
  }

 private:
  Screen& screen_;
};

Screen::Screen() { ClearScreen(); }

void Screen::ClearScreen() {
  for (auto& row : cells_) row.fill(Cell{' ', attribute_});
  row_ = 1;
  column_ = 1;
}

void Screen::SetColour(int foreground, int background) {
  if (foreground < 0 || foreground > kMaxForeground) Refuse("foreground colour");
  if (background < 0 || background > kMaxBackground) Refuse("background colour");
  attribute_ = BuildAttribute(foreground, background);
}

void Screen::SetWidth(int columns) {
  // DOS knows the 40- and 80-column text screens; the module only ever asks for 80.
  if (columns != 40 && columns != kColumns) Refuse("screen width");
}

void Screen::MoveCursor(int row, int column) {
  if (row < 1 || row > kRows) Refuse("cursor row");
  if (column < 1 || column > kColumns) Refuse("cursor column");
  row_ = row;
  column_ = column;
}

void Screen::SetCursorShape(int startLine, int stopLine) {
  if (startLine < 0 || startLine > kMaxCursorLine) Refuse("cursor start line");
  if (stopLine < 0 || stopLine > kMaxCursorLine) Refuse("cursor stop line");
  cursorStart_ = startLine;
  cursorStop_ = stopLine;
}

void Screen::PrintText(std::string_view text) {
  Line line(*this);
  PrintTextOn(line, text);
}

void Screen::PrintNewLine() {
  column_ = 1;
  if (row_ == kRows) {
    Scroll();
    return;
  }
  ++row_;
}

void Screen::PrintZoneSeparator() {
  Line line(*this);
  PrintZoneSeparatorOn(line);
}

void Screen::PrintNumber(double number) {
  Line line(*this);
  PrintNumberOn(line, number);
}

void Screen::EchoCharacter(std::uint8_t character) { PutCharacter(character); }

void Screen::EraseBack() {
  if (row_ == 1 && column_ == 1) return;
  if (column_ == 1) {
    --row_;
    column_ = kColumns + 1;
  }
  --column_;
  cells_[row_ - 1][column_ - 1] = Cell{' ', attribute_};
}

const Cell& Screen::At(int row, int column) const { return cells_.at(row - 1).at(column - 1); }

std::string Screen::Row(int row) const { return TextAt(row, 1, kColumns); }

std::string Screen::TextAt(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    text.push_back(static_cast<char>(At(row, c).character));
  }
  return text;
}

void Screen::PutCharacter(std::uint8_t character) {
  cells_[row_ - 1][column_ - 1] = Cell{character, attribute_};
  if (column_ < kColumns) {
    ++column_;
    return;
  }
  PrintNewLine();
}

void Screen::Scroll() {
  for (int r = 1; r < kRows; ++r) cells_[r - 1] = cells_[r];
  cells_[kRows - 1].fill(Cell{' ', attribute_});
}

}  // namespace custaddr
