#include "text/cp437.h"

#include <gtest/gtest.h>

namespace custaddr {
namespace {

struct GlyphCase {
  unsigned char byte;
  char32_t character;
};

// Bytes whose character maps back to the same byte.
constexpr GlyphCase kRoundTrips[] = {
    {'A', U'A'},      {' ', U' '},      {'~', U'~'},      {1, U'\u263A'},
    {3, U'\u2665'},   {31, U'\u25BC'},  {127, U'\u2302'}, {128, U'\u00C7'},
    {130, U'\u00E9'}, {176, U'\u2591'}, {196, U'\u2500'}, {205, U'\u2550'},
    {219, U'\u2588'}, {225, U'\u00DF'}, {254, U'\u25A0'}, {255, U'\u00A0'},
};

TEST(Cp437Test, BytesShowTheirPcGlyphsAndMapBack) {
  for (const auto& c : kRoundTrips) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.character) << "byte " << int{c.byte};
    EXPECT_EQ(UnicodeToCp437(c.character), c.byte) << "byte " << int{c.byte};
  }
}

TEST(Cp437Test, ByteZeroShowsAsBlank) { EXPECT_EQ(Cp437ToUnicode(0), U' '); }

TEST(Cp437Test, ControlCodesTypedKeepTheirCode) {
  for (const char32_t code : {U'\x03', U'\x08', U'\x0D', U'\x1B', U'\x7F'}) {
    EXPECT_EQ(UnicodeToCp437(code), static_cast<unsigned char>(code));
  }
}

TEST(Cp437Test, CharactersWithoutAByteAreRefused) {
  for (const char32_t character : {U'\u20AC', U'\u00C0', U'\u4E2D', U'\uFFFD', U'\U0001F600'}) {
    EXPECT_EQ(UnicodeToCp437(character), std::nullopt) << std::hex << static_cast<unsigned>(character);
  }
}

TEST(Cp437Test, TypedCharactersBecomeKeysOrTheStandIn) {
  struct Case {
    char32_t typed;
    std::optional<unsigned char> key;
  };
  constexpr Case kCases[] = {
      {U'a', 'a'},
      {U'\x03', 3},      // Ctrl-C is a key of its own
      {U'\x1B', 27},     // Esc
      {U'\u00E9', 130},  // é
      {U'\u2591', 176},  // the shading
      {U'\u00A0', 255},
      {U'\u20AC', '?'},  // no CP437 form
      {U'\u4E2D', '?'},
      {U'\U0001F600', '?'},
      {U'\uFFFD', '?'},
      {U'\u263A', '?'},           // the glyph of code 1: typed, it must not become a control code
      {U'\u25D8', '?'},           // code 8's glyph, which would erase
      {U'\u2302', '?'},           // code 127's
      {U'\u0085', std::nullopt},  // a C1 control is no key
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TypedKey(c.typed), c.key) << std::hex << static_cast<unsigned>(c.typed);
  }
}

TEST(Cp437Test, OnlyWellFormedUtf8IsDecoded) {
  struct Case {
    const char* utf8;
    std::optional<std::u32string> characters;
  };
  const Case kCases[] = {
      {"A\xC3\xA9\xE2\x94\x80\xF0\x9F\x98\x80", U"A\u00E9\u2500\U0001F600"},
      {"\xC0\xAF", std::nullopt},      // an overlong "/"
      {"\xE0\x80\x80", std::nullopt},  // an overlong NUL
      {"\xF0\x80\x80\xAF", std::nullopt},
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // beyond U+10FFFF
      {"\xC3", std::nullopt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(DecodeUtf8(c.utf8), c.characters) << c.utf8;
    if (!c.characters) {
      EXPECT_EQ(Utf8ToCp437(c.utf8), std::nullopt) << c.utf8;
    }
  }
}

TEST(Cp437Test, FirstUtf8CharacterTakesAWholeCharacterOrWhatSpoilsIt) {
  struct Case {
    std::string_view bytes;
    char32_t character;
    std::size_t length;
    bool wellFormed;
  };
  const Case kCases[] = {
      {"Ab", U'A', 1, true},
      {"\xC3\xA9x", U'\u00E9', 2, true},
      {"\xEF\xBF\xBD", U'\uFFFD', 3, true},  // the replacement character itself
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"\x80", U'\uFFFD', 1, false},  // a continuation byte first
      {"\xC0\xAF", U'\uFFFD', 1, false},
      {"\xE0\x80\x80", U'\uFFFD', 1, false},  // overlong
      {"\xED\xA0\x80", U'\uFFFD', 1, false},  // a surrogate
      {"\xF0\x9F\x41", U'\uFFFD', 2, false},
      {"\xF0\x9F\x98", U'\uFFFD', 0, false},  // cut at the end
  };
  for (const Case& c : kCases) {
    const Utf8Character first = FirstUtf8Character(c.bytes);
    EXPECT_EQ(first.character, c.character) << c.bytes;
    EXPECT_EQ(first.length, c.length) << c.bytes;
    EXPECT_EQ(first.wellFormed, c.wellFormed) << c.bytes;
  }
}

TEST(Cp437Test, LenientDecodingReplacesEachByteThatStartsNoCharacter) {
  EXPECT_EQ(DecodeUtf8Leniently("A\xC3(\xE2\x94\x80"), U"A\uFFFD(\u2500");
  EXPECT_EQ(DecodeUtf8Leniently("\xF0\x9F\x98"), U"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(DecodeUtf8Leniently("\xEF\xBF\xBDz"), U"\uFFFDz");
}

TEST(Cp437Test, EveryByteHasADistinctCharacter) {
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t character = Cp437ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_EQ(UnicodeToCp437(character), byte) << "byte " << byte;
  }
}

}  // namespace
}  // namespace custaddr
