#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace custaddr {

// One cell's stand-in for a character the terminal's set lacks: "-", "|" and
// "+" for the lines and corners of the box drawing, "#" for the shades and
// blocks, "?" for any other, so the screen keeps its layout.
char32_t StandInGlyph(char32_t character);

// The terminal's character set, as the locale's character type names it
// (LC_ALL, LC_CTYPE, LANG): what each CP437 byte of the screen is shown as,
// and what the bytes typed stand for.
class TerminalCharset {
 public:
  // UTF-8.
  TerminalCharset();
  // Takes the locale's character type for the process. A C locale, or one the
  // system does not have, is taken as UTF-8: that is nearly always a UTF-8
  // terminal without its settings.
  static TerminalCharset FromLocale();

  bool Utf8() const { return !typed_.has_value(); }
  // The character a cell shows for a CP437 byte.
  char32_t Shown(unsigned char byte) const { return shown_[byte]; }
  // The same in the terminal's bytes.
  std::string_view BytesOf(unsigned char byte) const { return bytes_[byte]; }
  // For a set other than UTF-8, the character each byte typed stands for.
  const std::optional<std::array<char32_t, 256>>& Typed() const { return typed_; }

 private:
  std::array<char32_t, 256> shown_{};
  std::array<std::string, 256> bytes_{};
  std::optional<std::array<char32_t, 256>> typed_;
};

}  // namespace custaddr
