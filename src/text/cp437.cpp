#include "text/cp437.h"

#include <iconv.h>

#include <array>
#include <cstddef>

namespace custaddr {
namespace {

using Table = std::array<char32_t, 256>;
static_assert(sizeof(wchar_t) == sizeof(char32_t), "a wide character holds any Unicode character");

// The PC's glyphs for the control codes: the text screen showed a smiley for
// code 1, a heart for 3 and so on, never an empty cell.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t kHouseGlyph = U'\u2302';  // code 127

// RAII for one iconv conversion descriptor. The target is the C library's
// own wide characters (UCS-4 on this system), which needs no conversion
// module beyond CP437's: each module loaded is a cost of every start.
class Converter {
 public:
  Converter() : handle_(iconv_open("WCHAR_T", "CP437")) {}
  ~Converter() {
    if (Valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  char32_t Convert(unsigned char byte) const {
    char in = static_cast<char>(byte);
    wchar_t out = 0;
    char* inPointer = &in;
    auto* outPointer = reinterpret_cast<char*>(&out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    if (iconv(handle_, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1) ||
        outLeft != 0) {
      return kReplacementCharacter;
    }
    return static_cast<char32_t>(out);
  }

 private:
  iconv_t handle_;
};

Table BuildTable() {
  Table table{};
  for (std::size_t byte = 0; byte < kControlGlyphs.size(); ++byte) table[byte] = kControlGlyphs[byte];
  for (std::size_t byte = 32; byte < 127; ++byte) table[byte] = static_cast<char32_t>(byte);
  table[127] = kHouseGlyph;
  const Converter converter;
  for (std::size_t byte = 128; byte < table.size(); ++byte) {
    table[byte] =
        converter.Valid() ? converter.Convert(static_cast<unsigned char>(byte)) : kReplacementCharacter;
  }
  return table;
}

const Table& Glyphs() {
  static const Table table = BuildTable();
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(unsigned char byte) { return Glyphs()[byte]; }

std::optional<unsigned char> UnicodeToCp437(char32_t character) {
  if (character < 128) return static_cast<unsigned char>(character);
  if (character == kReplacementCharacter) return std::nullopt;
  const Table& table = Glyphs();
  for (std::size_t byte = 1; byte < table.size(); ++byte) {
    if (table[byte] == character) return static_cast<unsigned char>(byte);
  }
  return std::nullopt;
}

std::optional<unsigned char> TypedKey(char32_t character) {
  if (character < 128) return static_cast<unsigned char>(character);
  if (character < 0xA0) return std::nullopt;
  const auto byte = UnicodeToCp437(character);
  const bool printable = byte && *byte >= 32 && *byte != 127;
  return printable ? *byte : kStandInKey;
}

void AppendUtf8(std::string& out, char32_t character) {
  const auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
  if (character < 0x80) return byte(character);
  if (character < 0x800) {
    byte(0xC0 | (character >> 6));
    return byte(0x80 | (character & 0x3F));
  }
  if (character < 0x10000) {
    byte(0xE0 | (character >> 12));
    byte(0x80 | ((character >> 6) & 0x3F));
    return byte(0x80 | (character & 0x3F));
  }
  byte(0xF0 | (character >> 18));
  byte(0x80 | ((character >> 12) & 0x3F));
  byte(0x80 | ((character >> 6) & 0x3F));
  byte(0x80 | (character & 0x3F));
}

std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Utf8Character FirstUtf8Character(std::string_view bytes) {
  const auto at = [bytes](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
  const unsigned char lead = at(0);
  const std::size_t length = Utf8SequenceLength(lead);
  if (length == 1) return {lead, 1, true};
  if (length == 0) return {kReplacementCharacter, 1, false};
  // The second byte's range excludes the overlong forms, the surrogates and
  // the values beyond U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t character = lead & (0x7F >> length);
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  for (std::size_t index = 1; index < length; ++index) {
    if (index == bytes.size()) return {kReplacementCharacter, 0, false};
    const unsigned char next = at(index);
    if (next < low || next > high) return {kReplacementCharacter, index, false};
    character = (character << 6) | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {character, length, true};
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string characters;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character next = FirstUtf8Character(text.substr(at));
    if (!next.wellFormed) return std::nullopt;
    characters += next.character;
    at += next.length;
  }
  return characters;
}

std::u32string DecodeUtf8Leniently(std::string_view text) {
  std::u32string characters;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character next = FirstUtf8Character(text.substr(at));
    characters += next.character;
    at += next.wellFormed ? next.length : 1;
  }
  return characters;
}

namespace {
// The UTF-8 form of every CP437 byte, built once: an export converts every
// byte of ten thousand records.
const std::array<std::string, 256>& Utf8OfCp437() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> utf8;
    for (std::size_t byte = 0; byte < utf8.size(); ++byte) {
      AppendUtf8(utf8[byte], Cp437ToUnicode(static_cast<unsigned char>(byte)));
    }
    return utf8;
  }();
  return table;
}
}  // namespace

std::string_view Utf8OfCp437Byte(unsigned char byte) { return Utf8OfCp437()[byte]; }

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  // Runs of ASCII go in whole; only the other bytes are looked up.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= ' ' && byte < 127) continue;
    out.append(text.substr(run, i - run));
    out += Utf8OfCp437()[byte];
    run = i + 1;
  }
  out.append(text.substr(run));
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  AppendCp437AsUtf8(utf8, text);
  return utf8;
}

std::optional<std::string> Utf8ToCp437(std::string_view text) {
  const auto characters = DecodeUtf8(text);
  if (!characters) return std::nullopt;
  std::string bytes;
  for (const char32_t character : *characters) {
    const auto byte = UnicodeToCp437(character);
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

}  // namespace custaddr
