#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace custaddr {

// The text form of a number: a leading blank (or "-"), no decimal point for
// whole numbers, at most 16 significant digits, exponent form when too long.
std::string NumberToText(double number);
// Reads blanks, sign, digits, point, exponent; stops at the first misfit; 0 when no digit.
double TextToNumber(std::string_view text);
// Formats amounts into the number fields of `format` ("$$####,.##" and the like).
std::string FormatUsing(std::string_view format, double value);
// Case of the letters "a".."z" and "A".."Z"; every other byte is kept.
constexpr char UpperCaseLetter(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// In the header: the readers compare most names they meet with it, and
// most differ in length.
constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseLetter(a[i]) != UpperCaseLetter(b[i])) return false;
  }
  return true;
}
// The text without the blanks at either end, or at its end only; the
// exchange formats count tabs as blanks as well. In the header: the imports
// trim every text they read, and most have nothing to trim.
constexpr std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = 0;
  std::size_t end = text.size();
  while (first < end && text[first] == ' ') ++first;
  while (end > first && text[end - 1] == ' ') --end;
  return {text.data() + first, end - first};
}
constexpr std::string_view TrimBlanksAndTabs(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t first = 0;
  std::size_t end = text.size();
  while (first < end && isBlank(text[first])) ++first;
  while (end > first && isBlank(text[end - 1])) --end;
  return {text.data() + first, end - first};
}
constexpr std::string_view TrimTrailingBlanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return {text.data(), end};
}
// Upper-cases "a".."z" and drops every character below code 33 (blanks and
// control characters, Enter included); everything else is kept.
std::string NormaliseInput(std::string_view answer);
// n copies of a character; a negative count is refused with error 5.
std::string Repeat(int count, char character);
std::string Blanks(int count);
// Rounds half away from zero to a whole number, as the number texts are read.
int RoundToInt(double value);

}  // namespace custaddr
