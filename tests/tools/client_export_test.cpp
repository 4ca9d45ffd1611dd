#include "tools/client_export.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "support/client_fixture.h"

namespace custaddr::test {
namespace {

std::string KeyRecord(std::string_view name, int addressRecordNo, int ageingRecordNo, std::string_view reLine,
                      std::string_view rateVersion) {
  return Padded(name, 12) + Int16(addressRecordNo) + Int16(0) + Int16(0) + Int16(0) + Int16(0) +
         Padded(reLine, 32) + Int16(ageingRecordNo) + std::string(rateVersion);
}

std::string Address(std::string_view name, std::string_view line1, std::string_view line2 = "",
                    std::string_view line3 = "", std::string_view line4 = "") {
  return Padded(name, 28) + Padded(line1, 25) + Padded(line2, 25) + Padded(line3, 25) + Padded(line4, 25);
}

// An ageing client record with the figures of period 2 only.
std::string Period2(double startBalance, double charges, double credits) {
  std::string record = ZeroRecord(96);
  record.replace(8, 8, EncodeDouble(startBalance));
  record.replace(40, 8, EncodeDouble(charges));
  record.replace(72, 8, EncodeDouble(credits));
  return record;
}

// ADAMS has CP437 letters, a note line and a negative total due; BROWN.2
// shares BROWN's address and has no ageing record; one name is removed and
// one damaged. The current period is 2.
ClientFileBytes SmallBillingCode() {
  ClientFileBytes files;
  files.dataDrive = "B";
  files.billingCodeName = "ACME";
  files.key = KeyHeaderBytes(" 5", 6, "U ") + KeyRecord("BROWN", 2, 3, "", "1") +
              KeyRecord("ADAMS", 3, 4, "Re: \"Smith, J\"", "3") + KeyRecord("BROWN.2", 2, 0, "", "0") +
              KeyRecord("||||||||.|||", 4, 0, "", "0") + KeyRecord("DAMAGED", 0, 0, "", "0");
  files.address = AddressHeaderBytes(" 4", " 3") + Address("Brown & Co", "1 Main St", "Springfield") +
                  Address("J\x94rg M\x81ller",
                          "12 Hauptstra\xE1"
                          "e",
                          "@0123 456", "Berlin") +
                  Address("||||||||.|||", "GONE");
  files.ageing = AgeingHeaderBytes(" 5", " 3", " 2") + ZeroRecord(96) + Period2(0, 12.3, 0) +
                 Period2(100.5, 20, -150.25) + ZeroRecord(96);
  files.summary = ZeroRecord(114);
  return files;
}

TEST(ClientExportTest, CsvOfASmallBillingCodeByteForByte) {
  const ClientList list = CollectClients(SmallBillingCode());
  EXPECT_EQ(list.removed, 1);
  EXPECT_EQ(list.damaged, 1);
  EXPECT_EQ(ExportCsv(list),
            "Billing Name,Name,Address 1,Address 2,Address 3,Address 4,RE Line,Rate Version,"
            "Start Balance,Charges,Credits,Total Due,Shares Address Of\r\n"
            "ADAMS,J\u00f6rg M\u00fcller,12 Hauptstra\u00dfe,@0123 456,Berlin,,\"Re: \"\"Smith, J\"\"\",3,"
            "100.50,20.00,-150.25,-29.75,\r\n"
            "BROWN,Brown & Co,1 Main St,Springfield,,,,1,0.00,12.30,0.00,12.30,\r\n"
            "BROWN.2,Brown & Co,1 Main St,Springfield,,,,0,0.00,0.00,0.00,0.00,BROWN\r\n");
}

TEST(ClientExportTest, VcardsOfASmallBillingCodeByteForByte) {
  EXPECT_EQ(
      ExportVcards(CollectClients(SmallBillingCode()), "ACME"),
      "BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/ADAMS\r\nFN:J\u00f6rg M\u00fcller\r\n"
      "N:M\u00fcller;J\u00f6rg;;;\r\nADR:;;12 Hauptstra\u00dfe\\nBerlin;;;;\r\nNOTE:Billing name: ADAMS\r\n"
      "X-CUSTADDR-RE-LINE:Re: \"Smith\\, J\"\r\nX-CUSTADDR-RATE-VERSION:3\r\nTEL:0123 456\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/BROWN\r\nFN:Brown & Co\r\nN:Brown & Co;;;;\r\n"
      "ADR:;;1 Main St\\nSpringfield;;;;\r\nNOTE:Billing name: BROWN\r\nX-CUSTADDR-RATE-VERSION:1\r\n"
      "END:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/BROWN.2\r\nFN:Brown & Co\r\nN:Brown & Co;;;;\r\n"
      "ADR:;;1 Main St\\nSpringfield;;;;\r\nNOTE:Billing name: BROWN.2\r\nX-CUSTADDR-RATE-VERSION:0\r\n"
      "END:VCARD\r\n");
}

// N takes the name line apart only where that is safe: two words written as
// names are; anything else is the family name whole, so an editor that works
// on N keeps a company's name as it is.
TEST(ClientExportTest, EachCardHasN) {
  const struct {
    const char* nameLine;  // CP437
    const char* n;
  } kCases[] = {
      {"J\x94rg M\x81ller", "M\u00fcller;J\u00f6rg;;;"},
      {"Marie-Th\x82r\x8Ase Koch", "Koch;Marie-Th\u00e9r\u00e8se;;;"},
      {"Pat O'Brien", "O'Brien;Pat;;;"},
      {"Smith", "Smith;;;;"},
      {"Acme Ltd", "Acme Ltd;;;;"},
      {"Schulz GmbH", "Schulz GmbH;;;;"},
      {"JOHN SMITH", "JOHN SMITH;;;;"},
      {"Dr. Jane Doe", "Dr. Jane Doe;;;;"},
      {"Smith, John", "Smith\\, John;;;;"},
      {"van Berg", "van Berg;;;;"},
      {"Brown & Co", "Brown & Co;;;;"},
      {"Anna  Berg", "Anna  Berg;;;;"},
      {"", "ADAMS;;;;"},
  };
  for (const auto& c : kCases) {
    ClientFileBytes files = SmallBillingCode();
    files.address = AddressHeaderBytes(" 2", " 1") + Address(c.nameLine, "1 Main St");
    files.key = KeyHeaderBytes(" 2", 2, "S ") + KeyRecord("ADAMS", 2, 0, "", "0");
    const std::string cards = ExportVcards(CollectClients(files), "ACME");
    const std::size_t n = cards.find("\r\nN:");
    ASSERT_NE(n, std::string::npos) << c.nameLine;
    EXPECT_EQ(cards.substr(n + 4, cards.find("\r\n", n + 2) - n - 4), c.n) << c.nameLine;
  }
}

// The row of a client whose address's first line and RE line are `text`.
std::string CsvRowWith(std::string_view text) {
  ClientFileBytes files = SmallBillingCode();
  files.address = AddressHeaderBytes(" 2", " 1") + Address("ADAMS LTD", text);
  files.key = KeyHeaderBytes(" 2", 2, "S ") + KeyRecord("ADAMS", 2, 0, text, "0");
  const std::string csv = ExportCsv(CollectClients(files));
  return csv.substr(csv.find("\r\n") + 2);
}

TEST(ClientExportTest, CsvFieldsAreQuotedAsRfc4180Says) {
  const struct {
    const char* field;
    const char* csv;
  } kCases[] = {
      {"plain text", "plain text"},     {"", ""},
      {"Smith, J", "\"Smith, J\""},     {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a, \"b\"", "\"a, \"\"b\"\"\""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CsvRowWith(c.field),
              std::string("ADAMS,ADAMS LTD,") + c.csv + ",,,," + c.csv + ",0,0.00,0.00,0.00,0.00,\r\n")
        << c.field;
  }
}

TEST(ClientExportTest, AmountsArePlainDecimals) {
  const struct {
    double amount;
    const char* text;
  } kCases[] = {{0, "0.00"},
                {12.3, "12.30"},
                {-29.75, "-29.75"},
                {-0.001, "0.00"},
                {1234567.891, "1234567.89"},
                {std::numeric_limits<double>::quiet_NaN(), ""}};
  for (const auto& c : kCases) {
    ClientFileBytes files = SmallBillingCode();
    files.ageing->replace(96 * 3, 96, Period2(c.amount, 0, 0));  // ADAMS's record
    const std::string csv = ExportCsv(CollectClients(files));
    const std::string adams = csv.substr(csv.find("\r\nADAMS,") + 2);
    const std::string amounts = std::string(",3,") + c.text + ",0.00,0.00," + c.text + ",\r\n";
    EXPECT_TRUE(adams.substr(0, adams.find("\r\n") + 2).ends_with(amounts)) << c.amount << ": " << adams;
  }
}

TEST(ClientExportTest, VcardTextEscapesItsSeparators) {
  ClientFileBytes files = SmallBillingCode();
  files.address = AddressHeaderBytes(" 2", " 1") + Address("ADAMS LTD", "a\\b,c;d");
  files.key = KeyHeaderBytes(" 2", 2, "S ") + KeyRecord("ADAMS", 2, 0, "", "0");
  EXPECT_NE(ExportVcards(CollectClients(files), "A;B")
                .find("\r\nUID;VALUE=text:A\\;B/ADAMS\r\n"
                      "FN:ADAMS LTD\r\nN:ADAMS LTD;;;;\r\nADR:;;a\\\\b\\,c\\;d;;;;\r\n"),
            std::string::npos);
}

// Lines beginning with "@" are telephone numbers, without the blanks after
// the "@": a name line of that kind leaves FN to the billing name.
TEST(ClientExportTest, TelephoneLinesAreTel) {
  ClientFileBytes files = SmallBillingCode();
  files.address = AddressHeaderBytes(" 2", " 1") + Address("@  555 1234", "1 Main St", "@ext, 12", "@");
  files.key = KeyHeaderBytes(" 2", 2, "S ") + KeyRecord("ADAMS", 2, 0, "", "0");
  EXPECT_EQ(ExportVcards(CollectClients(files), "ACME"),
            "BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/ADAMS\r\nFN:ADAMS\r\nN:ADAMS;;;;\r\n"
            "ADR:;;1 Main St;;;;\r\nNOTE:Billing name: ADAMS\r\nX-CUSTADDR-RATE-VERSION:0\r\nTEL:555 1234\r\n"
            "TEL:ext\\, 12\r\nTEL:\r\nEND:VCARD\r\n");
}

// Four full address lines of two-byte characters make a line of more than
// 75 octets; it folds between characters and unfolds to the same text.
TEST(ClientExportTest, LongVcardLinesFoldBetweenCharacters) {
  ClientFileBytes files = SmallBillingCode();
  const std::string wide(25, '\x8E');  // each an A with diaeresis, two bytes in UTF-8
  files.address = AddressHeaderBytes(" 2", " 1") + Address("WIDE", wide, wide, wide, wide);
  files.key = KeyHeaderBytes(" 2", 2, "S ") + KeyRecord("WIDE", 2, 0, "", "0");
  const std::string cards = ExportVcards(CollectClients(files), "ACME");

  std::string unfolded;
  std::size_t start = 0;
  while (start < cards.size()) {
    const std::size_t end = cards.find("\r\n", start);
    const std::string line = cards.substr(start, end - start);
    EXPECT_LE(line.size(), 75U) << line;
    EXPECT_NE(static_cast<unsigned char>(line.back()) & 0xE0U, 0xC0U) << "cut after a lead byte: " << line;
    unfolded += line.starts_with(' ') ? line.substr(1) : "\n" + line;
    start = end + 2;
  }
  std::string street;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) street += "\\n";
    for (int j = 0; j < 25; ++j) street += "\u00c4";
  }
  EXPECT_NE(unfolded.find("\nADR:;;" + street + ";;;;\n"), std::string::npos) << unfolded;
}

// A content line of exactly 75 octets stays whole; one octet more, or a
// character of two octets that would end at octet 76, goes on a folded line.
TEST(ClientExportTest, VcardLinesFoldAfter75Octets) {
  const std::string a(25, 'A');
  const std::string b(25, 'B');
  const auto c = [](std::size_t count) { return std::string(count, 'C'); };
  const struct {
    const char* what;
    std::string code;
    std::string line3;
    std::string expected;  // between two line ends
  } kCases[] = {
      {"an address of 75 octets", "ACME", c(11), "ADR:;;" + a + "\\n" + b + "\\n" + c(11) + ";;;;"},
      {"an address of 76 octets", "ACME", c(12), "ADR:;;" + a + "\\n" + b + "\\n" + c(12) + ";;;\r\n ;"},
      {"a UID of 75 octets", c(54), "", "UID;VALUE=text:" + c(54) + "/ADAMS"},
      {"a UID of 76 octets", c(55), "", "UID;VALUE=text:" + c(55) + "/ADAM\r\n S"},
      {"a two-octet character ending at octet 75", c(58) + "\x8E", "",
       "UID;VALUE=text:" + c(58) + "\u00c4\r\n /ADAMS"},
      {"a two-octet character that would end at octet 76", c(59) + "\x8E", "",
       "UID;VALUE=text:" + c(59) + "\r\n \u00c4/ADAMS"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    ClientFileBytes files = SmallBillingCode();
    files.address = AddressHeaderBytes(" 3", " 1") + Address("ADAMS LTD", a, b, k.line3);
    files.key = KeyHeaderBytes(" 2", 2, "S ") + KeyRecord("ADAMS", 2, 0, "", "0");
    const std::string cards = ExportVcards(CollectClients(files), k.code);
    EXPECT_NE(cards.find("\r\n" + k.expected + "\r\n"), std::string::npos) << cards;
  }
}

// A card is made in room for the longest; a billing code name of thousands
// of characters (the command line takes any) does not fit that room and
// still folds into every UID.
TEST(ClientExportTest, ALongBillingCodeNameFoldsIntoEveryUid) {
  const std::string code(20000, 'C');
  const std::string cards = ExportVcards(CollectClients(SmallBillingCode()), code);
  std::vector<std::string> uids;
  std::size_t start = 0;
  while (start < cards.size()) {
    const std::size_t end = cards.find("\r\n", start);
    const std::string line = cards.substr(start, end - start);
    EXPECT_LE(line.size(), 75U);
    if (line.starts_with(' ')) {
      uids.back() += line.substr(1);
    } else {
      uids.push_back(line);
    }
    start = end + 2;
  }
  std::erase_if(uids, [](const std::string& line) { return !line.starts_with("UID;"); });
  EXPECT_EQ(uids, (std::vector<std::string>{"UID;VALUE=text:" + code + "/ADAMS",
                                            "UID;VALUE=text:" + code + "/BROWN",
                                            "UID;VALUE=text:" + code + "/BROWN.2"}));
}

// A compaction cut short leaves the copy in place, its header marked, and
// the key records with the old file's numbers, all or some of them: the
// copies hold BROWN's figures in record 3 and ADAMS's in record 4, as the
// key records 2 and 3 give them once the next opening has renumbered them.
TEST(ClientExportTest, ACompactionCutShortGivesEachClientItsOwnFigures) {
  const struct {
    const char* what;
    int brown;  // the ageing record numbers in the key records
    int adams;
  } kCases[] = {
      {"no key record renumbered", 4, 6},
      {"one key record renumbered", 3, 6},
      {"every key record renumbered", 3, 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ClientFileBytes files = SmallBillingCode();
    files.key.replace(57 + 54, 2, Int16(c.brown));
    files.key.replace(57 * 2 + 54, 2, Int16(c.adams));
    files.ageing->replace(0, 96, AgeingHeaderBytes(" 7", " 5", " 2"));
    (*files.ageing)[15] = 'K';
    const ClientList list = CollectClients(files);
    ASSERT_EQ(list.clients.size(), 3U);
    EXPECT_EQ(list.clients[0].key.billingName, Padded("ADAMS", 12));
    EXPECT_DOUBLE_EQ(list.clients[0].amounts.totalDue, -29.75);
    EXPECT_DOUBLE_EQ(list.clients[1].amounts.totalDue, 12.3);
    EXPECT_DOUBLE_EQ(list.clients[2].amounts.totalDue, 0) << "BROWN.2 holds no ageing record";
  }
}

TEST(ClientExportTest, NoAgeingFigures) {
  // A missing ageing file, or one whose next opening rebuilds it, gives no figures.
  for (const bool missing : {true, false}) {
    ClientFileBytes files = SmallBillingCode();
    if (missing) {
      files.ageing.reset();
    } else {
      files.ageing->replace(0, 8, Padded(" 0", 8));
    }
    for (const ExportedClient& client : CollectClients(files).clients) {
      EXPECT_EQ(client.amounts.totalDue, 0) << client.key.billingName;
    }
  }
}

}  // namespace
}  // namespace custaddr::test
