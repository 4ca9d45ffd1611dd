#include "tools/csv_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/import_summary.h"

namespace custaddr::test {
namespace {

TEST(CsvReaderTest, AmountsArePlainDecimalsWithTheFilesDecimalMark) {
  const struct {
    const char* text;
    char separator;
    std::optional<double> amount;
  } kCases[] = {
      {"12.50", ',', 12.5},
      {" -3 ", ',', -3},
      {"+4.", ',', 4},
      {".5", ',', 0.5},
      {"1234,5", ';', 1234.5},
      {"-0,75", ';', -0.75},
      {"12.50", ';', std::nullopt},
      {"12,50", ',', std::nullopt},
      {"1.234,50", ';', std::nullopt},
      {"1,234.50", ',', std::nullopt},
      {"", ',', std::nullopt},
      {"-", ',', std::nullopt},
      {"1e3", ',', std::nullopt},
      {"12 EUR", ',', std::nullopt},
      {"$12", ',', std::nullopt},
      {"0.1.2", ',', std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(CsvAmount(c.text, c.separator), c.amount) << c.text << c.separator;
}

// The bytes the export writes for a small billing code (its own test pins them).
constexpr const char* kExportedCsv =
    "Billing Name,Name,Address 1,Address 2,Address 3,Address 4,RE Line,Rate Version,"
    "Start Balance,Charges,Credits,Total Due,Shares Address Of\r\n"
    "ADAMS,J\u00f6rg M\u00fcller,12 Hauptstra\u00dfe,@0123 456,Berlin,,\"Re: \"\"Smith, J\"\"\",3,"
    "100.50,20.00,-150.25,-29.75,\r\n"
    "BROWN,Brown & Co,1 Main St,Springfield,,,,1,0.00,12.30,0.00,12.30,\r\n"
    "BROWN.2,Brown & Co,1 Main St,Springfield,,,,0,0.00,0.00,0.00,0.00,BROWN\r\n";

TEST(CsvReaderTest, FilesAsProgramsWriteThem) {
  const struct {
    const char* what;
    std::string csv;
    ExpectedReading expected;
  } kCases[] = {
      {"the export's own CSV",
       kExportedCsv,
       {{"ADAMS | name: J\x94rg M\x81ller | 1: 12 Hauptstra\xE1"
         "e | 2: @0123 456 | 3: Berlin | re: Re: \"Smith, J\" | rate: 3 | start: 100.50 | charges: 20.00 | "
         "credits: -150.25",
         "BROWN | name: Brown & Co | 1: 1 Main St | 2: Springfield | rate: 1 | start: 0.00 | charges: 12.30 "
         "| "
         "credits: 0.00",
         "BROWN.2 | name: Brown & Co | 1: 1 Main St | 2: Springfield | rate: 0 | start: 0.00 | charges: 0.00 "
         "| "
         "credits: 0.00 | shares: BROWN"},
        {}}},
      {"a spreadsheet's semicolon CSV: byte-order mark, decimal commas, its own column order and spelling, "
       "a column of its own, a line break in a cell and empty rows at the end",
       "\xEF\xBB\xBF"
       "name;Billing name; ADDRESS 1 ;Address 2;Start Balance;Charges;Credits;Telefon\r\n"
       "M\u00fcller GmbH;mueller;\"Hauptstr. 1\r\nHinterhaus\";50667 K\u00f6ln;1234,50;0;12,5;0221 1\r\n"
       "\"Smith; Jones\";SMITHJONES;;;;-7,25;;\r\n"
       ";;;;;;;\r\n"
       ";;;;;;;\r\n",
       {{"MUELLER | name: M\x81ller GmbH | 1: Hauptstr. 1 Hinterhaus | 2: 50667 K\x94ln | rate: 0 | "
         "start: 1234.50 | charges: 0.00 | credits: 12.50",
         "SMITHJONES | name: Smith; Jones | rate: 0 | charges: -7.25"},
        {"row 1: column \"Telefon\" is not known: left out",
         "row 2: address line 1: 1 line break or tab became blanks"}}},
      {"LF line ends, doubled quotes and text after a closing quote",
       "Billing Name,RE Line,Name\n\"O\"\"BRIEN\",\"Re: \"\"x\"\"\"!,\"a\"b\n",
       {{"O\"BRIEN | name: ab | re: Re: \"x\"! | rate: 0"}, {}}},
      {"only a name column: the billing names are made from it",
       "Name\nBrown & Co\nJ\u00f6rg M\u00fcller\n",
       {{"BROWN&CO | name: Brown & Co | rate: 0", "J\x94RGM\x81LLER | name: J\x94rg M\x81ller | rate: 0"},
        {}}},
      {"only a billing name column, rows short and long, a column twice",
       "Billing Name,Address 1,Address 1\nA\nB,1 Main St,2 Main St,x,,y\n",
       {{"A | rate: 0", "B | 1: 1 Main St | rate: 0"},
        {"row 1: column \"Address 1\" appears again: the first is taken",
         "row 3: 2 fields beyond the header's columns left out"}}},
      {"the header alone", "Billing Name,Name\r\n", {{}, {}}},
      {"texts cut to their fields",
       "Billing Name,Name,Address 4,RE Line\n"
       "A,Name of twenty-nine characters,Line of twenty-six chars..,An RE line of thirty-three chars.\n",
       {{"A | name: Name of twenty-nine characte | 4: Line of twenty-six chars. | "
         "re: An RE line of thirty-three chars | rate: 0"},
        {"row 2: name line cut to 28 characters", "row 2: address line 4 cut to 25 characters",
         "row 2: RE line cut to 32 characters"}}},
      {"an amount that is no number refuses its row",
       "Billing Name,Start Balance,Charges\nA,12.5x,1\nB,,\nC,1,2\n",
       {{"B | rate: 0", "C | rate: 0 | start: 1.00 | charges: 2.00"},
        {"row 2: refused: Start Balance \"12.5x\" is not a number"},
        1}},
      {"a decimal point in a semicolon-separated file is no number",
       "Billing Name;Credits\nA;12.50\n",
       {{},
        {"row 2: refused: Credits \"12.50\" is not a number (a decimal comma in a semicolon-separated file)"},
        1}},
      {"a quoted field still open at the end of the file refuses its row",
       "Billing Name,Name\nA,x\nB,\"open\nC,y\n",
       {{"A | name: x | rate: 0"},
        {"row 3: refused: a quoted field is not closed before the end of the file"},
        1}},
      {"the rules of the adding dialogue",
       "Billing Name,Name,Shares Address Of\nSTORED,x,\nA,x,\na,y,\nB,x,A\nC,z,NOBODY\n",
       {{"A | name: x | rate: 0", "B | name: x | rate: 0 | shares: A", "C | name: z | rate: 0"},
        {"row 2: refused: billing name STORED already exists",
         "row 4: refused: billing name A is taken earlier in the file, at row 3",
         "row 6: shares the address of \"NOBODY\", which is neither stored nor earlier in the file: its own "
         "address is taken"},
        2}},
  };
  for (const auto& c : kCases) {
    const ImportReading reading =
        ReadCsvClients(c.csv, [](std::string_view name) { return name == "STORED      "; });
    EXPECT_EQ(reading.failure, std::nullopt) << c.what;
    EXPECT_EQ(Summaries(reading), c.expected.clients) << c.what;
    EXPECT_EQ(ReportLines(reading), c.expected.reports) << c.what;
    EXPECT_EQ(reading.refused, c.expected.refused) << c.what;
  }
}

TEST(CsvReaderTest, FilesThatGiveNothing) {
  const struct {
    const char* csv;
    const char* failure;
  } kCases[] = {
      {"", "the file is empty: it has no header row"},
      {"\xEF\xBB\xBF", "the file is empty: it has no header row"},
      {"Address 1,Charges\n1 Main St,3\n",
       "the header row names neither a \"Billing Name\" nor a \"Name\" column"},
      // Read with the wrong separator, no column is known.
      {"Billing Name\tName\nA\tB\n", "the header row names neither a \"Billing Name\" nor a \"Name\" column"},
  };
  for (const auto& c : kCases) {
    const ImportReading reading = ReadCsvClients(c.csv);
    EXPECT_EQ(reading.failure, c.failure) << c.csv;
    EXPECT_TRUE(reading.clients.empty()) << c.csv;
  }
}

}  // namespace
}  // namespace custaddr::test
