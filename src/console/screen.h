#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace custaddr {

// One character cell of the text screen: a CP437 byte and a colour attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

// The 80x25 text screen as plain data: rows, scrolling and colours, printed on
// by the line rules it shares with the printer (print_line.h). It does no I/O.
// Rows and columns are counted from 1.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  Screen();

  void ClearScreen();
  // Refuses a foreground above 31 or a background above 15 (or below 0) with error 5.
  void SetColour(int foreground, int background);
  void SetWidth(int columns);
  // Refuses a row outside 1..25 or a column outside 1..80 with error 5.
  void MoveCursor(int row, int column);
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorShape(int startLine, int stopLine);
  int CursorStartLine() const { return cursorStart_; }
  int CursorStopLine() const { return cursorStop_; }
  std::uint8_t Attribute() const { return attribute_; }

  // Writes CP437 bytes at the cursor; a text of at most 80 characters that
  // would run past column 80 starts on the next line instead.
  void PrintText(std::string_view text);
  void PrintNewLine();
  void PrintZoneSeparator();
  void PrintNumber(double number);

  // Line editing echo: one character at the cursor (wrapping as printing
  // does), and the removal of the character before the cursor.
  void EchoCharacter(std::uint8_t character);
  void EraseBack();

  const Cell& At(int row, int column) const;
  // The 80 cells of a row.
  const std::array<Cell, kColumns>& Cells(int row) const {
    return cells_.at(static_cast<std::size_t>(row - 1));
  }
  // The 80 characters of a row.
  std::string Row(int row) const;
  // `length` characters of a row from `column` on.
  std::string TextAt(int row, int column, int length) const;

  bool operator==(const Screen&) const = default;

 private:
  class Line;

  void PutCharacter(std::uint8_t character);
  void Scroll();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t attribute_ = 0x07;
  bool cursorVisible_ = true;
  int cursorStart_ = 6;
  int cursorStop_ = 7;
};

}  // namespace custaddr
