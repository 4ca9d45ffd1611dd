#include "text/text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "support/error_number.h"
#include "text/dos_error.h"

namespace custaddr {
namespace {

TEST(NormaliseInputTest, UpperCasesAndDropsBlanksAndControlCharacters) {
  struct Case {
    std::string answer;
    std::string cleaned;
  };
  const Case kCases[] = {
      {"l", "L"},
      {" a b", "AB"},
      {"\r", ""},
      {"", ""},
      {"x\x01y\x7F", "XY\x7F"},
      {"\x82\xE1~|", "\x82\xE1~|"},  // codes 127 and above are kept as they are
  };
  for (const auto& c : kCases) EXPECT_EQ(NormaliseInput(c.answer), c.cleaned) << c.answer;
}

using test::ErrorNumberOf;

struct NumberTextCase {
  double number;
  const char* text;
};

constexpr NumberTextCase kNumberTextCases[] = {
    {0, " 0"},
    {-0.0, " 0"},
    {-3, "-3"},
    {12.5, " 12.5"},
    {100, " 100"},
    {0.5, " .5"},
    {-0.25, "-.25"},
    {0.1 + 0.2, " .3"},
    {1.0 / 3, " .3333333333333333"},
    {2.0 / 3, " .6666666666666666"},
    {-1234.5678, "-1234.5678"},
    {1234567890123456, " 1234567890123456"},
    {1e16, " 10000000000000000"},
    {-1.5e16, "-15000000000000000"},
    {1e17, " 1E+17"},
    {0.0123456789012345, " .0123456789012345"},
    {1e-16, " .0000000000000001"},
    {1e-17, " 1E-17"},
    {0.00123456789012345, " 1.23456789012345E-03"},
    {1e20, " 1E+20"},
    {-1.5e-10, "-.00000000015"},
    {-1.5e-17, "-1.5E-17"},
    {1e100, " 1E+100"},
    {std::numeric_limits<double>::infinity(), " 1.797693134862316E+308"},
    {std::numeric_limits<double>::quiet_NaN(), " 0"},
};

TEST(TextTest, NumberToText) {
  for (const auto& c : kNumberTextCases) {
    EXPECT_EQ(NumberToText(c.number), c.text) << c.number;
  }
}

struct TextNumberCase {
  const char* text;
  double number;
};

const TextNumberCase kTextNumberCases[] = {
    {"", 0},       {"   ", 0},      {"  12", 12},  {"-3.5", -3.5},     {"+7", 7},
    {".5", 0.5},   {"-.25", -0.25}, {"12abc", 12}, {"1,234", 1},       {" 1 2", 1},
    {"abc", 0},    {"-", 0},        {".", 0},      {"1.5E+3", 1500},   {"2e-2", 0.02},
    {"1D2", 100},  {"1E", 1},       {"1E+", 1},    {"1E999", DBL_MAX}, {"-1E999", -DBL_MAX},
    {"1E-999", 0},
};

TEST(TextTest, TextToNumber) {
  for (const auto& c : kTextNumberCases) {
    EXPECT_EQ(TextToNumber(c.text), c.number) << '"' << c.text << '"';
  }
}

// Header counters and the like are stored as number text and read back.
TEST(TextTest, NumberTextReadsBackAsTheSameNumber) {
  for (const double number :
       {0.0, 7.0, -3.0, 999.0, 12.5, 0.5, 1234567890123456.0, 1e16, 1e-17, -1.5e-17, 1e100}) {
    EXPECT_EQ(TextToNumber(NumberToText(number)), number) << number;
  }
}

struct FormatCase {
  const char* format;
  double value;
  const char* text;
};

constexpr FormatCase kFormatCases[] = {
    {"$$####,.##", 1234.5, " $1,234.50"},
    {"$$####,.##", -12, "   $-12.00"},
    {"$$####,.##", 0.5, "     $0.50"},
    {"$$####,.##", 0, "     $0.00"},
    {"$$####,.##", -1234.5, "$-1,234.50"},
    {"$$####,.##", 99999.99, "$99,999.99"},
    {"$$####,.##", 999.995, " $1,000.00"},
    {"$$####,.##", 1.005, "     $1.01"},
    {"$$####,.##", 100000, "%$100,000.00"},
    {"$$####,.##", -99999, "%$-99,999.00"},
    {"######,.##", 1234.5, "  1,234.50"},
    {"######,.##", 123456.78, "123,456.78"},
    {"######,.##", -12, "    -12.00"},
    {"######,.##", 0.5, "      0.50"},
    {"######,.##", 0.004, "      0.00"},
    {"######,.##", -0.004, "     -0.00"},
    {"$$####,.##", -0.004, "    $-0.00"},
    {"$$####,.##", -0.0, "     $0.00"},
    {"######,.##", 1234567.8, "%1,234,567.80"},
    {"######,.##", -123456.78, "%-123,456.78"},
    {".##", 0.5, "0.50"},
    {"###", 12.6, " 13"},
    {"###", 1234, "%1234"},
    {"(##)", 5, "( 5)"},
    {": ######,.##", 1234.5, ":   1,234.50"},
    {"  Present Bal   8) $$####,.##", 12, "  Present Bal   8)     $12.00"},
    {"              Previous Bal:      7) $$####,.##", -0.5,
     "              Previous Bal:      7)     $-0.50"},
};

TEST(TextTest, FormatUsing) {
  for (const auto& c : kFormatCases) {
    EXPECT_EQ(FormatUsing(c.format, c.value), c.text) << '"' << c.format << "\" " << c.value;
  }
}

TEST(TextTest, FormatUsingShowsAnOverflowedAmountInFull) {
  const std::string text = FormatUsing("$$####,.##", TextToNumber("1E999"));
  EXPECT_TRUE(text.starts_with("%$179,769,313,486,231,600,000,")) << text;
  EXPECT_TRUE(text.ends_with(",000.00")) << text;
}

TEST(TextTest, FormatUsingRefusesAFormatWithoutAField) {
  EXPECT_EQ(ErrorNumberOf([] { FormatUsing("Total: ", 1); }), 5);
}

TEST(TextTest, UpperCaseChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(UpperCase("abc xyz"), "ABC XYZ");
  EXPECT_EQ(UpperCase("`{@[ 9.|"), "`{@[ 9.|") << "the neighbours of the letters stay";
  EXPECT_EQ(UpperCase("caf\x82 \x84"), "CAF\x82 \x84") << "CP437 letters stay";
}

TEST(TextTest, LowerCaseAndComparingChangeOnlyTheLettersAToZ) {
  EXPECT_EQ(LowerCase("ABC xyz @[`{ \x80\x90"), "abc xyz @[`{ \x80\x90");
  EXPECT_TRUE(EqualIgnoringAsciiCase("Utf-8", "UTF-8"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("@", "`"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("\x80", "\x87")) << "CP437's letter pairs are not cases";
  EXPECT_FALSE(EqualIgnoringAsciiCase("VCARD", "VCARDS"));
}

TEST(TextTest, TrimmingTakesBlanksOffTheEnds) {
  struct Case {
    std::string_view text;
    std::string_view both;
    std::string_view withTabs;
    std::string_view trailing;
  };
  const Case kCases[] = {
      {"  a b  ", "a b", "a b", "  a b"},
      {"\t a \t", "\t a \t", "a", "\t a \t"},
      {"    ", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TrimBlanks(c.text), c.both) << c.text;
    EXPECT_EQ(TrimBlanksAndTabs(c.text), c.withTabs) << c.text;
    EXPECT_EQ(TrimTrailingBlanks(c.text), c.trailing) << c.text;
  }
}

TEST(TextTest, RepeatAndBlanks) {
  EXPECT_EQ(Repeat(3, '*'), "***");
  EXPECT_EQ(Repeat(0, '*'), "");
  EXPECT_EQ(Blanks(4), "    ");
  EXPECT_EQ(ErrorNumberOf([] { Repeat(-1, '*'); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { Blanks(-1); }), 5);
}

TEST(TextTest, RoundToIntRoundsHalfAwayFromZeroAndClamps) {
  EXPECT_EQ(RoundToInt(2.5), 3);
  EXPECT_EQ(RoundToInt(-2.5), -3);
  EXPECT_EQ(RoundToInt(2.49), 2);
  EXPECT_EQ(RoundToInt(1e20), INT_MAX);
  EXPECT_EQ(RoundToInt(-1e20), INT_MIN);
  EXPECT_EQ(RoundToInt(std::nan("")), 0);
}

}  // namespace
}  // namespace custaddr
