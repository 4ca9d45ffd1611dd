/*
 * Checks how the bytes of an import file become UTF-8, first through FileTextAsUtf8 alone and then
 * through the CSV and vCard readers. A character set named by the user wins; without one, a
 * byte-order mark or valid UTF-8 decides, and other bytes are read as Windows-1252 with a note.
 * The second test follows the same text on into CP437 clients, where a character can be lost a
 * second time.
 */
#include "tools/import_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/csv_reader.h"
#include "tools/import_summary.h"
#include "tools/vcard_reader.h"

namespace custaddr::test {
namespace {

// The UTF-16 form of an ASCII-and-Latin-1 text, each character two bytes.
std::string Utf16(std::string_view latin1, bool littleEndian) {
  // The byte-order mark comes first, in the same byte order as the units after it.
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char c : latin1) {
    // A Latin-1 byte is its own code point, so the high byte is zero: F6 becomes F6 00 or 00 F6.
    // The braces build a string of two characters, which keeps the NUL that a C string would end
    // at.
    const std::string unit = {c, '\0'};
    bytes += littleEndian ? unit : std::string{'\0', c};
  }
  return bytes;
}

constexpr const char* kWindows1252Note =
    "the file is not UTF-8: read as Windows-1252 (--encoding=NAME reads it as another character set)";

// A named set is obeyed even where the bytes are valid UTF-8: C3 B6 read as ISO-8859-1 gives two
// characters, not one.
TEST(ImportEncodingTest, TheBytesOfAFileAsUtf8) {
  const struct {
    const char* what;
    std::string bytes;
    std::optional<std::string> named;
    std::string utf8;
    std::optional<std::string> note;
  } kCases[] = {
      {"UTF-8", "K\u00f6ln", std::nullopt, "K\u00f6ln", std::nullopt},
      {"UTF-8 with its byte-order mark", "\xEF\xBB\xBFK\u00f6ln", std::nullopt, "K\u00f6ln", std::nullopt},
      {"UTF-16 little-endian after its mark", Utf16("K\xF6ln", true), std::nullopt, "K\u00f6ln",
       std::nullopt},
      {"UTF-16 big-endian after its mark", Utf16("K\xF6ln", false), std::nullopt, "K\u00f6ln", std::nullopt},
      {"not UTF-8: Windows-1252", "K\xF6ln \x80 \x9F", std::nullopt, "K\u00f6ln \u20ac \u0178",
       kWindows1252Note},
      {"not UTF-8 amid long runs of ASCII", std::string(40, 'a') + "\xE9" + std::string(40, 'a'),
       std::nullopt, std::string(40, 'a') + "\u00e9" + std::string(40, 'a'), kWindows1252Note},
      {"named: ISO-8859-15, whose A4 is the euro sign", "\xA4 5", "ISO-8859-15", "\u20ac 5", std::nullopt},
      {"named over a file that would be read as UTF-8", "\xC3\xB6", "ISO-8859-1", "\u00c3\u00b6",
       std::nullopt},
      {"named UTF-8 keeps its mark out and tells what it cannot read",
       "\xEF\xBB\xBF"
       "a\xFF",
       "UTF-8", "a\uFFFD", "1 byte is no character of UTF-8: each became \"?\""},
  };
  for (const auto& c : kCases) {
    std::optional<std::string> note;
    std::string converted;
    EXPECT_EQ(FileTextAsUtf8(c.bytes, c.named, note, converted), c.utf8) << c.what;
    // Compared as an optional, so an empty note would not pass for no note.
    EXPECT_EQ(note, c.note) << c.what;
  }
  EXPECT_TRUE(IsKnownCharset("WINDOWS-1252"));
  EXPECT_FALSE(IsKnownCharset("NO-SUCH-SET"));
}

// The Windows CSV has bytes outside UTF-8 in both of its rows, yet one note is expected for the
// file. With ISO-8859-15 named, A4 is read as the euro sign, which then becomes "?" for want of a
// CP437 form.
TEST(ImportEncodingTest, TheReadersTellTheFilesCharacterSetOnce) {
  const struct {
    const char* what;
    bool vcard;
    std::string bytes;
    // A single value in braces sets the first member, the name of the character set; {} leaves the
    // choice to the bytes.
    ImportOptions options;
    std::vector<std::string> clients;
    std::vector<std::string> notes;
  } kCases[] = {
      {"a spreadsheet's plain CSV on Windows",
       false,
       "Name,Address 1\r\nJ\xF6rg M\xFCller,Stra\xDF"
       "e 1\r\nCaf\xE9,\r\n",
       {},
       {"JORGMULLER | name: J\x94rg M\x81ller | 1: Stra\xE1"
        "e 1 | rate: 0",
        "CAFE | name: Caf\x82 | rate: 0"},
       {kWindows1252Note}},
      {"a spreadsheet's Unicode text: UTF-16 with its mark, tab-separated",
       false,
       Utf16("Billing Name\tName\r\nA\tK\xF6ln\r\n", true),
       {},
       {"A | name: K\x94ln | rate: 0"},
       {}},
      {"--encoding over a CSV",
       false,
       "Name\n\xA4 Euro\n",
       {"ISO-8859-15"},
       {"EURO | name: ? Euro | rate: 0"},
       {}},
      {"vCards in Windows-1252: a value with CHARSET keeps its own set",
       true,
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller\r\n"
       "FN:J\xF6rg\r\nADR;CHARSET=UTF-8:;;Stra\xC3\x9F"
       "e\r\nEND:VCARD\r\n",
       {},
       {"JORG | name: J\x94rg | 1: Stra\xE1"
        "e | rate: 0"},
       {kWindows1252Note}},
      {"--encoding=UTF-8 over vCards that open with their byte-order mark",
       true,
       "\xEF\xBB\xBF"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:K\xC3\xB6ln\r\nEND:VCARD\r\n",
       {"utf8"},
       {"KOLN | name: K\x94ln | rate: 0"},
       {}},
      {"vCards in UTF-16",
       true,
       Utf16("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:K\xF6ln\r\nEND:VCARD\r\n", false),
       {},
       {"KOLN | name: K\x94ln | rate: 0"},
       {}},
  };
  for (const auto& c : kCases) {
    // Both readers get {} for the lookup of stored names, so no client is refused as already
    // stored.
    const ImportReading reading =
        c.vcard ? ReadVcardClients(c.bytes, {}, c.options) : ReadCsvClients(c.bytes, {}, c.options);
    EXPECT_EQ(reading.failure, std::nullopt) << c.what;
    EXPECT_EQ(Summaries(reading), c.clients) << c.what;
    EXPECT_EQ(reading.notes, c.notes) << c.what;
  }
}

}  // namespace
}  // namespace custaddr::test
