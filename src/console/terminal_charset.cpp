#include "console/terminal_charset.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "console/key_sequence.h"
#include "text/cp437.h"

namespace custaddr {
namespace {

bool IsCLocale(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// The locale's bytes for a character; nullopt when its set lacks the
// character or the character does not take exactly one cell.
std::optional<std::string> LocaleBytes(char32_t character) {
  const auto wide = static_cast<wchar_t>(character);
  std::array<char, MB_LEN_MAX> buffer{};
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(buffer.data(), wide, &state);
  if (length == static_cast<std::size_t>(-1) || wcwidth(wide) != 1) return std::nullopt;
  return std::string(buffer.data(), length);
}

// The character one byte typed stands for in the locale's set. A byte that
// only starts a character of a multi-byte set stands for none.
char32_t LocaleCharacter(unsigned char byte) {
  const char in = static_cast<char>(byte);
  wchar_t character = 0;
  std::mbstate_t state{};
  const std::size_t used = std::mbrtowc(&character, &in, 1, &state);
  if (used == 0) return 0;
  if (used != 1) return KeySequences::kNoCharacter;
  return static_cast<char32_t>(character);
}

}  // namespace

char32_t StandInGlyph(char32_t character) {
  if (character == U'\u2500' || character == U'\u2550') return U'-';
  if (character == U'\u2502' || character == U'\u2551') return U'|';
  if (character >= U'\u2500' && character <= U'\u257F') return U'+';
  if ((character >= U'\u2580' && character <= U'\u259F') || character == U'\u25A0') return U'#';
  return U'?';
}

TerminalCharset::TerminalCharset() {
  for (std::size_t byte = 0; byte < shown_.size(); ++byte) {
    shown_[byte] = Cp437ToUnicode(static_cast<unsigned char>(byte));
    bytes_[byte] = Utf8OfCp437Byte(static_cast<unsigned char>(byte));
  }
}

TerminalCharset TerminalCharset::FromLocale() {
  if (IsCLocale(std::setlocale(LC_CTYPE, nullptr))) std::setlocale(LC_CTYPE, "");
  if (IsCLocale(std::setlocale(LC_CTYPE, nullptr))) std::setlocale(LC_CTYPE, "C.UTF-8");
  TerminalCharset charset;
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return charset;

  std::array<char32_t, 256> typed{};
  for (std::size_t byte = 0; byte < charset.shown_.size(); ++byte) {
    const char32_t character = charset.shown_[byte];
    const bool held = LocaleBytes(character).has_value();
    charset.shown_[byte] = held ? character : StandInGlyph(character);
    charset.bytes_[byte] = LocaleBytes(charset.shown_[byte]).value_or("?");
    typed[byte] = LocaleCharacter(static_cast<unsigned char>(byte));
  }
  charset.typed_ = typed;
  return charset;
}

}  // namespace custaddr
