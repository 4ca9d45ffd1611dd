#include "console/terminal_charset.h"

#include <gtest/gtest.h>

namespace custaddr {
namespace {

// What a terminal whose set lacks a CP437 glyph shows in its one cell.
TEST(TerminalCharsetTest, MissingGlyphsKeepTheirCell) {
  struct Case {
    char32_t character;
    char32_t standIn;
  };
  constexpr Case kCases[] = {
      {U'\u2500', U'-'}, {U'\u2550', U'-'}, {U'\u2502', U'|'}, {U'\u2551', U'|'}, {U'\u250C', U'+'},
      {U'\u255D', U'+'}, {U'\u253C', U'+'}, {U'\u256C', U'+'}, {U'\u2591', U'#'}, {U'\u2593', U'#'},
      {U'\u2588', U'#'}, {U'\u25A0', U'#'}, {U'\u263A', U'?'}, {U'\u03B1', U'?'}, {U'\u20A7', U'?'},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(StandInGlyph(c.character), c.standIn) << std::hex << static_cast<unsigned>(c.character);
  }
}

TEST(TerminalCharsetTest, UnlessToldOtherwiseTheTerminalIsUtf8) {
  const TerminalCharset charset;
  EXPECT_TRUE(charset.Utf8());
  EXPECT_EQ(charset.Shown(176), U'\u2591');
  EXPECT_EQ(charset.BytesOf(176), "\xE2\x96\x91");
  EXPECT_EQ(charset.BytesOf(130), "\xC3\xA9");
  EXPECT_EQ(charset.BytesOf('A'), "A");
}

}  // namespace
}  // namespace custaddr
