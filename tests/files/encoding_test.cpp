#include "files/encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/error_number.h"
#include "text/dos_error.h"

namespace custaddr {
namespace {

using namespace std::string_literals;
using test::ErrorNumberOf;

TEST(EncodingTest, Int16BytesAreLittleEndianModulo65536) {
  struct Case {
    int value;
    std::string bytes;
    int decoded;
  };
  const Case kCases[] = {
      {0, "\x00\x00"s, 0},          {-1, "\xff\xff"s, -1},       {258, "\x02\x01"s, 258},
      {32000, "\x00\x7d"s, 32000},  {32767, "\xff\x7f"s, 32767}, {-32768, "\x00\x80"s, -32768},
      {40000, "\x40\x9c"s, -25536}, {65536 + 5, "\x05\x00"s, 5},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(EncodeInt16(c.value), c.bytes) << c.value;
    EXPECT_EQ(DecodeInt16(c.bytes), c.decoded) << c.value;
  }
}

TEST(EncodingTest, DoubleBytesAreLittleEndianBinary64) {
  struct Case {
    double value;
    std::string bytes;
  };
  const Case kCases[] = {
      {0.0, "\x00\x00\x00\x00\x00\x00\x00\x00"s},
      {1.0, "\x00\x00\x00\x00\x00\x00\xf0\x3f"s},
      {-2.5, "\x00\x00\x00\x00\x00\x00\x04\xc0"s},
      {1234.56, "\x0a\xd7\xa3\x70\x3d\x4a\x93\x40"s},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(EncodeDouble(c.value), c.bytes) << c.value;
    EXPECT_EQ(DecodeDouble(c.bytes), c.value) << c.value;
  }
}

TEST(EncodingTest, DecodingUsesTheFirstBytesOfALongerField) {
  EXPECT_EQ(DecodeInt16("\x02\x01XYZ"), 258);
  EXPECT_EQ(DecodeDouble(EncodeDouble(7.25) + "rest"), 7.25);
}

// A field never written with EncodeDouble still holds blanks, which are not 0.
TEST(EncodingTest, EightBlanksDecodeToATinyPositiveNumber) {
  const double blanks = DecodeDouble("        ");
  EXPECT_GT(blanks, 0.0);
  EXPECT_LT(blanks, 1e-150);
}

// Read from the bytes alone, as the decoded value would say it.
TEST(EncodingTest, FiniteDoublesAreToldFromTheirBytes) {
  const double kValues[] = {0.0,
                            -0.0,
                            1.0,
                            -2.5,
                            1e308,
                            -1e308,
                            5e-324,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (const double value : kValues) {
    EXPECT_EQ(IsFiniteDouble(EncodeDouble(value)), std::isfinite(value)) << value;
  }
  EXPECT_FALSE(IsFiniteDouble(std::string(8, '\xff')));
  EXPECT_TRUE(IsFiniteDouble("        "));
}

TEST(EncodingTest, ShortFieldsAreRefusedWithError5) {
  EXPECT_EQ(ErrorNumberOf([] { DecodeInt16(""); }), dos_error::kIllegalFunctionCall);
  EXPECT_EQ(ErrorNumberOf([] { DecodeInt16("\x01"); }), dos_error::kIllegalFunctionCall);
  EXPECT_EQ(ErrorNumberOf([] { DecodeDouble("1234567"); }), dos_error::kIllegalFunctionCall);
  EXPECT_EQ(ErrorNumberOf([] { IsFiniteDouble("1234567"); }), dos_error::kIllegalFunctionCall);
}

}  // namespace
}  // namespace custaddr
