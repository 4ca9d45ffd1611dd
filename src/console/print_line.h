#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/text.h"

namespace custaddr {

// The line rules that the screen and the printer both follow: an 80-column
// line in print zones of 14 columns. What is left to each is its own: the
// screen's rows, scrolling and colours; the printer's line ends, form feeds
// and port.
inline constexpr int kLineWidth = 80;
inline constexpr int kZoneWidth = 14;

// What the rules print on: its column (1-based; kLineWidth + 1 once a line is
// full and not yet ended), a line end, and characters that fit on the line.
template <typename Line>
concept PrintLine = requires(Line& line, const Line& constLine, std::string_view text) {
  { constLine.LineColumn() } -> std::convertible_to<int>;
  line.EndLine();
  line.WriteOnLine(text);
};

// A text of at most 80 characters that would run past column 80 starts on the
// next line instead; a longer one runs on, line after line.
template <PrintLine Line>
void PrintTextOn(Line& line, std::string_view text) {
  const bool wouldRunPast =
      line.LineColumn() != 1 && line.LineColumn() + static_cast<int>(text.size()) - 1 > kLineWidth;
  if (text.size() <= static_cast<std::size_t>(kLineWidth) && wouldRunPast) line.EndLine();
  while (!text.empty()) {
    if (line.LineColumn() > kLineWidth) line.EndLine();
    const auto room = static_cast<std::size_t>(kLineWidth - line.LineColumn() + 1);
    const std::string_view piece = text.substr(0, room);
    line.WriteOnLine(piece);
    text.remove_prefix(piece.size());
  }
}

// The comma separator: blanks to the start of the next zone (columns 15, 29,
// 43, 57), or a new line where the zone after it would not fit on the line.
template <PrintLine Line>
void PrintZoneSeparatorOn(Line& line) {
  static constexpr std::string_view kBlanks = "              ";
  static_assert(kBlanks.size() == static_cast<std::size_t>(kZoneWidth));
  const int c = line.LineColumn() - 1;
  const int s = kZoneWidth - c % kZoneWidth;
  if (c + s + kZoneWidth >= kLineWidth) return line.EndLine();
  line.WriteOnLine(kBlanks.substr(0, static_cast<std::size_t>(s)));
}

// The number as NumberToText writes it, and one blank, under the text rule.
template <PrintLine Line>
void PrintNumberOn(Line& line, double number) {
  PrintTextOn(line, NumberToText(number) + " ");
}

}  // namespace custaddr
