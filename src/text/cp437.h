#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace custaddr {

// The character a CP437 byte shows on the PC screen. The control codes 1..31
// and 127 show as the glyphs of the PC character set, as the text screen drew
// them; 0 is a blank.
char32_t Cp437ToUnicode(unsigned char byte);

// The CP437 byte of a character typed or shown; nullopt when CP437 has none.
// Control codes stand for themselves, so a key such as Ctrl-C keeps its code.
std::optional<unsigned char> UnicodeToCp437(char32_t character);

// The stand-in for a typed character that the PC keyboard could not give.
inline constexpr unsigned char kStandInKey = '?';

// The key byte of a character typed on the terminal. Control codes are keys
// of their own (Ctrl-C, Esc, Tab) and keep their code; the C1 controls
// (U+0080..U+009F) are no keys at all: nullopt. A character without a
// printable CP437 form (the euro sign, a CJK character, or the glyph of a
// control code such as the smiley) gives the stand-in "?", so what the
// operator typed is seen as missing and never reaches a record as another
// character or a control code.
std::optional<unsigned char> TypedKey(char32_t character);

// Appends the UTF-8 bytes of a character, as the terminal is written.
void AppendUtf8(std::string& out, char32_t character);

// The character that stands for bytes that form no character.
inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// The number of bytes of the UTF-8 character a lead byte starts: 1 for ASCII,
// 2 to 4 for a lead byte, 0 for a byte that starts no character.
std::size_t Utf8SequenceLength(unsigned char lead);

// The character at the start of UTF-8 bytes and the number of bytes it takes.
// Bytes that form no character (a byte that starts none, an overlong form, a
// surrogate or a value beyond U+10FFFF) give the replacement character, not
// well formed, and the bytes up to the one that spoils it (at least one);
// length 0 when the bytes end inside a character.
struct Utf8Character {
  char32_t character = 0;
  std::size_t length = 0;
  bool wellFormed = false;
};
Utf8Character FirstUtf8Character(std::string_view bytes);

// The characters of a UTF-8 text; nullopt when it is not valid UTF-8
// (overlong forms and surrogates included).
std::optional<std::u32string> DecodeUtf8(std::string_view text);
// The characters of a text that should be UTF-8; each byte that starts no
// well-formed character is the replacement character.
std::u32string DecodeUtf8Leniently(std::string_view text);

// CP437 bytes as the UTF-8 text of the characters they show.
std::string Cp437ToUtf8(std::string_view text);
// The same appended to `out`.
void AppendCp437AsUtf8(std::string& out, std::string_view text);
// The UTF-8 bytes of the character one CP437 byte shows.
std::string_view Utf8OfCp437Byte(unsigned char byte);
// A UTF-8 text as CP437 bytes; nullopt when it is not valid UTF-8 or holds a
// character CP437 lacks.
std::optional<std::string> Utf8ToCp437(std::string_view text);

}  // namespace custaddr
