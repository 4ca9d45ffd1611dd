#include <gtest/gtest.h>

#include <array>
#include <string>

#include "records/address_file.h"
#include "records/key_file.h"
#include "support/client_fixture.h"

namespace custaddr::test {
namespace {

// Every field read from where its layout puts it, each byte telling its field apart.
TEST(RecordDecodingTest, DecodesEachFieldOfItsLayout) {
  const std::string key = Padded("SMITH", 12) + Int16(300) + Int16(2) + Int16(-3) + Int16(4) + Int16(5) +
                          Padded("RE: ORDER 7", 32) + Int16(1234) + "9";
  ASSERT_EQ(key.size(), kKeyRecordLength);
  const KeyRecordFields record = DecodeKeyRecord(key);
  EXPECT_EQ(record.billingName, Padded("SMITH", 12));
  EXPECT_EQ(record.addressRecordNo, 300);
  EXPECT_EQ(record.summaryRecordNos, (std::array<int, 4>{2, -3, 4, 5}));
  EXPECT_EQ(record.reLine, Padded("RE: ORDER 7", 32));
  EXPECT_EQ(record.ageingRecordNo, 1234);
  EXPECT_EQ(record.rateVersion, "9");

  const KeyHeaderFields header = DecodeKeyHeader(KeyHeaderBytes(" 41", 42, "U "));
  EXPECT_EQ(header.recordsInUse, 41);
  EXPECT_EQ(header.topRecord, 42);
  EXPECT_EQ(header.sortFlag, 'U');

  const std::string address =
      Padded("JONES LTD", 28) + Padded("1", 25) + Padded("2", 25) + Padded("3", 25) + Padded("4", 25);
  const AddressRecordFields fields = DecodeAddressRecord(address);
  EXPECT_EQ(fields.name, Padded("JONES LTD", 28));
  EXPECT_EQ(fields.lines, (std::array<std::string_view, 4>{Padded("1", 25), Padded("2", 25), Padded("3", 25),
                                                           Padded("4", 25)}));
  const AddressHeaderFields counts = DecodeAddressHeader(AddressHeaderBytes(" 17", " 15"));
  EXPECT_EQ(counts.topRecord, 17);
  EXPECT_EQ(counts.addressCount, 15);
}

// Each record appended to the block, each text from the left of its field,
// padded with blanks or cut to the width; each number 16-bit, the low byte
// first.
TEST(RecordDecodingTest, EncodesEachFieldOfTheKeyLayout) {
  struct Case {
    std::string_view billingName;
    std::string_view reLine;
    std::string_view rateVersion;
    std::string expected;
  };
  const Case cases[] = {
      {"SMITH", "RE: ORDER 7", "9",
       Padded("SMITH", 12) + Int16(300) + Int16(2) + Int16(-3) + Int16(4) + Int16(5) +
           Padded("RE: ORDER 7", 32) + Int16(1234) + "9"},
      {"ABCDEFGHIJKLMN", "RE: INVOICES 1001 TO 1099, ORDERS 7-9", "",
       "ABCDEFGHIJKL" + Int16(300) + Int16(2) + Int16(-3) + Int16(4) + Int16(5) +
           "RE: INVOICES 1001 TO 1099, ORDER" + Int16(1234) + " "},
  };
  std::string block;
  std::string expected;
  for (const Case& c : cases) {
    KeyRecordFields fields;
    fields.billingName = c.billingName;
    fields.addressRecordNo = 300;
    fields.summaryRecordNos = {2, -3, 4, 5};
    fields.reLine = c.reLine;
    fields.ageingRecordNo = 1234;
    fields.rateVersion = c.rateVersion;
    EncodeKeyRecord(fields, block);
    ASSERT_EQ(c.expected.size(), kKeyRecordLength) << c.billingName;
    expected += c.expected;
  }
  EXPECT_EQ(block, expected);
}

// The name line and the four lines each from the left of their fields,
// padded with blanks or cut to the width, whatever the record held before.
TEST(RecordDecodingTest, EncodesEachFieldOfTheAddressLayout) {
  std::array<char, kAddressRecordLength> record;
  record.fill('x');
  EncodeAddressRecord(
      {"JONES LTD", {"1", "", "A STREET NAME OF THIRTY LETTERS", "0123456789012345678901234"}}, record);
  EXPECT_EQ(std::string(record.data(), record.size()), Padded("JONES LTD", 28) + Padded("1", 25) +
                                                           Padded("", 25) + "A STREET NAME OF THIRTY L" +
                                                           "0123456789012345678901234");
}

}  // namespace
}  // namespace custaddr::test
