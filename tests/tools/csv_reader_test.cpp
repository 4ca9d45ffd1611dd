/*
 * Checks how a CSV file of addresses becomes a list of clients to import, from the reading of one
 * amount up to whole files. The bytes of a file go into ReadCsvClients, and the ImportReading it
 * returns is flattened by Summaries and ReportLines into lines of text that are compared with an
 * ExpectedReading. CsvAmount is also called alone, with the decimal mark that a whole file would
 * otherwise settle. Trouble with the file as a whole ends in failure, trouble with a row or column
 * in the reports and the refused count, and a recognised address book in the notes. The tests are
 * tables of cases and share nothing but constant strings.
 */
#include "tools/csv_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/import_summary.h"

namespace custaddr::test {
namespace {

// A text settles its own marks where it can. With both marks present the last is the decimal one
// (1.234,50 is 1234.5), and a mark that repeats marks thousands (1.234.567). A lone mark is
// decimal where it cannot mark thousands: not three digits after it (12.50), four before it
// (1234.567) or just a zero before it (0.250). What is left, such as 1.250, depends on the file.
// Thousands groups need exactly three digits, so 1.23.4 and 1,2345.6 are faults.
TEST(CsvReaderTest, AmountsTakeEitherDecimalMark) {
  constexpr DecimalMark kUnsettled = DecimalMark::kUnsettled;
  constexpr DecimalMark kPoint = DecimalMark::kPoint;
  constexpr DecimalMark kComma = DecimalMark::kComma;
  const struct {
    const char* text;
    // Decides a lone mark before three digits: 1.250 is 1.25 when the file's decimal mark is the
    // point, but 1250 when it is the comma, which leaves the point for thousands. With kUnsettled
    // such a text becomes a fault instead of a guess, because the two readings differ by a factor
    // of a thousand.
    DecimalMark fileMark;
    // Empty exactly in the cases that have a fault text. The empty string is a fault here, while a
    // row whose amount cells are empty is kept in the file tests below: "B,," gives client B
    // without amounts.
    std::optional<double> amount;
    // The end of a sentence, without the column or the quoted text. The file tests show it
    // completed, as in: Start Balance "12.5x" is not a number. A change of wording here therefore
    // has to be made in those expected reports too.
    const char* fault;
  } kCases[] = {
      {"12.50", kUnsettled, 12.5, ""},
      {"12,50", kUnsettled, 12.5, ""},
      {" -3 ", kUnsettled, -3, ""},
      {"+4.", kUnsettled, 4, ""},
      {".5", kUnsettled, 0.5, ""},
      {"-0,75", kComma, -0.75, ""},
      {"0.250", kUnsettled, 0.25, ""},
      {"1234.567", kUnsettled, 1234.567, ""},
      {"1.234,50", kUnsettled, 1234.5, ""},
      {"1,234.50", kPoint, 1234.5, ""},
      {"1.234.567", kUnsettled, 1234567, ""},
      {"1,234,567.5", kUnsettled, 1234567.5, ""},
      // One mark before three digits: the file says which.
      {"1.250", kPoint, 1.25, ""},
      {"1.250", kComma, 1250, ""},
      {"12,500", kComma, 12.5, ""},
      {"12,500", kPoint, 12500, ""},
      {"1.250", kUnsettled, std::nullopt,
       "could be 1250 or 1.25: no other amount in the file settles whether \".\" marks thousands or "
       "decimals"},
      {"-100,000", kUnsettled, std::nullopt,
       "could be -100000 or -100: no other amount in the file settles whether \",\" marks thousands or "
       "decimals"},
      {"1.23.4", kUnsettled, std::nullopt, "is not a number"},
      {"1,2345.6", kUnsettled, std::nullopt, "is not a number"},
      {"1.234,5.6", kUnsettled, std::nullopt, "is not a number"},
      {"", kUnsettled, std::nullopt, "is not a number"},
      {"-", kUnsettled, std::nullopt, "is not a number"},
      {"1e3", kUnsettled, std::nullopt, "is not a number"},
      {"12 EUR", kUnsettled, std::nullopt, "is not a number"},
      {"$12", kUnsettled, std::nullopt, "is not a number"},
  };
  for (const auto& c : kCases) {
    const CsvNumber number = CsvAmount(c.text, c.fileMark);
    // Compared without a tolerance: the optional doubles must be equal with ==, so a result one
    // rounding step away from the literal 1234.567 fails.
    EXPECT_EQ(number.amount, c.amount) << c.text;
    EXPECT_EQ(number.fault, c.fault) << c.text;
  }
}

// The bytes the export writes for a small billing code (its own test pins them).
constexpr const char* kExportedCsv =
    "Billing Name,Name,Address 1,Address 2,Address 3,Address 4,RE Line,Rate Version,"
    "Start Balance,Charges,Credits,Total Due,Shares Address Of\r\n"
    "ADAMS,J\u00f6rg M\u00fcller,12 Hauptstra\u00dfe,@0123 456,Berlin,,\"Re: \"\"Smith, J\"\"\",3,"
    "100.50,20.00,-150.25,-29.75,\r\n"
    "BROWN,Brown & Co,1 Main St,Springfield,,,,1,0.00,12.30,0.00,12.30,\r\n"
    "BROWN.2,Brown & Co,1 Main St,Springfield,,,,0,0.00,0.00,0.00,0.00,BROWN\r\n";

// The header row picks the separator, and a tie goes to the comma, so a header of just "Name"
// leaves "Smith; Jones" in one piece. Columns are found by name whatever their order, case or
// surrounding blanks. Missing fields at the end of a row count as empty, and surplus ones are
// reported only if they hold text: x,,y beyond three columns makes 2 fields, not 3. Rows of
// nothing but separators give neither a client nor a report.
TEST(CsvReaderTest, FilesAsProgramsWriteThem) {
  // An ambiguous amount can be settled by any row, even a later one: 1.250 in row 2 becomes
  // 1250.00 because row 3 holds 2,5. No amount can be fixed for good before the whole file has
  // been looked at. If the file holds both 2.5 and 1,5, neither mark wins: those two are still
  // read, but rows with 1.250 or 2.000 are refused. The rate version takes part in this as well,
  // so 2.0 is read as 2, while 2.5 is refused as no digit.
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
        {"row 1: column \"Telefon\" has no place: left out in 1 row, the first at row 2: \"0221 1\"",
         "row 2: address line 1: 1 line break or tab became blanks"}}},
      {"LF line ends, doubled quotes and text after a closing quote",
       "Billing Name,RE Line,Name\n\"O\"\"BRIEN\",\"Re: \"\"x\"\"\"!,\"a\"b\n",
       {{"O\"BRIEN | name: ab | re: Re: \"x\"! | rate: 0"}, {}}},
      {"only a name column: the billing names are made from it",
       "Name\nBrown & Co\nJ\u00f6rg M\u00fcller\n",
       {{"BROWNCO | name: Brown & Co | rate: 0", "JORGMULLER | name: J\x94rg M\x81ller | rate: 0"},
        {"row 2: billing name BROWNCO made from the name line",
         "row 3: billing name JORGMULLER made from the name line"}}},
      {"a header that reads as well with any separator (one column) is comma-separated",
       "Name\nSmith; Jones\n",
       {{"SMITHJONES | name: Smith; Jones | rate: 0"},
        {"row 2: billing name SMITHJONES made from the name line"}}},
      {"only a billing name column, rows short and long, a column twice",
       "Billing Name,Address 1,Address 1\nA\nB,1 Main St,2 Main St,x,,y\n",
       {{"A | rate: 0", "B | 1: 1 Main St | rate: 0"},
        {"row 1: column \"Address 1\" appears again: the first is taken",
         "row 1: column \"Address 1\" has no place: left out in 1 row, the first at row 3: \"2 Main St\"",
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
      {"pandas with sep=';': decimal points, a rate version written 2.0",
       "Billing Name;Name;Rate Version;Start Balance;Credits\n"
       "A;Anna;2.0;12.50;1.250\n"
       "B;Bert;3;1.5;\n"
       "C;Cora;2.5;;\n",
       {{"A | name: Anna | rate: 2 | start: 12.50 | credits: 1.25", "B | name: Bert | rate: 3 | start: 1.50"},
        {"row 4: refused: rate version \"2.5\" is not a digit"},
        1}},
      {"pandas' index in a column without a name; a separator ending each line adds an empty one",
       ";Billing Name;Name;\n0;A;Anna;\n1;B;Bert;\n",
       {{"A | name: Anna | rate: 0", "B | name: Bert | rate: 0"},
        {"row 1: column 1, which has no name, has no place: left out in 2 rows, the first at row 2: \"0\""}}},
      {"LibreOffice in a German locale: Windows-1252, semicolons, decimal commas and thousands points",
       "Billing Name;Name;Rate Version;Start Balance;Charges\r\n"
       "M\xDCLLER;M\xFCller & S\xF6hne;2,0;1.250;1.234,50\r\n"
       "STRAUSS;Stra\xDF"
       "e;1;0,5;\r\n",
       {{"M\x9ALLER | name: M\x81ller & S\x94hne | rate: 2 | start: 1250.00 | charges: 1234.50",
         "STRAUSS | name: Stra\xE1"
         "e | rate: 1 | start: 0.50"},
        {}}},
      {"tab-separated",
       "Billing Name\tName\tAddress 1\nA\tAnna, Berta\t1 Main St\n",
       {{"A | name: Anna, Berta | 1: 1 Main St | rate: 0"}, {}}},
      {"an amount that could be either, settled by a row after it",
       "Billing Name;Start Balance;Credits\nA;1.250;\nB;;2,5\n",
       {{"A | rate: 0 | start: 1250.00", "B | rate: 0 | credits: 2.50"}, {}}},
      {"CR line ends and a quoted field at the very end of the file",
       "Billing Name,Name\rA,\"Anna, Berta\"\rB,\"Bert\"",
       {{"A | name: Anna, Berta | rate: 0", "B | name: Bert | rate: 0"}, {}}},
      {"an amount the file does not settle refuses its row: here the rows settle both marks",
       "Billing Name,Start Balance,Charges,Rate Version\n"
       "A,1.250,,\n"
       "B,,,2.000\n"
       "C,2.5,\"1,5\",\n",
       {{"C | rate: 0 | start: 2.50 | charges: 1.50"},
        {"row 2: refused: Start Balance \"1.250\" could be 1250 or 1.25: no other amount in the file settles "
         "whether \".\" marks thousands or decimals",
         "row 3: refused: Rate Version \"2.000\" could be 2000 or 2: no other amount in the file settles "
         "whether "
         "\".\" marks thousands or decimals"},
        2}},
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
    // The callback stands in for the stored clients. It compares with STORED padded by blanks to
    // twelve characters, so names must reach it padded like that; otherwise row 2 of the last case
    // would not be refused.
    const ImportReading reading =
        ReadCsvClients(c.csv, [](std::string_view name) { return name == "STORED      "; });
    // A refused row is not a failure of the file: the cases with refusals still expect no failure
    // here, and the good rows around them become clients.
    EXPECT_EQ(reading.failure, std::nullopt) << c.what;
    EXPECT_EQ(Summaries(reading), c.expected.clients) << c.what;
    // The order counts, as whole vectors are compared. Reports run by row number, so those on a
    // column come first, under row 1, although their counts ("left out in 2 rows") are known only
    // after the last row.
    EXPECT_EQ(ReportLines(reading), c.expected.reports) << c.what;
    // Not the number of reports: the last case has three but refuses two rows, since sharing the
    // address of an unknown client only drops the link and keeps the client. An open quote counts
    // once, whatever it swallows: the row of C inside it is neither read nor counted.
    EXPECT_EQ(reading.refused, c.expected.refused) << c.what;
  }
}

// Files as address books and mail programs export them, a header row and a
// few rows in each one's layout.
TEST(CsvReaderTest, TheLayoutsOfAddressBooks) {
  // The four address lines are filled in a fixed order: street, further street parts, PO box, then
  // city, region and postal code joined in one line, then the country, phones and e-mail
  // addresses, the last two marked with @. What finds no line left is reported, as with Germany in
  // the Google case. A company becomes the name only where no person is named. Rows are counted as
  // records, not lines: a quoted line break sits in row 2 of that case, and the next client is
  // still row 3.
  const struct {
    const char* what;
    std::string csv;
    // Names the layout that was recognised from the header. In the older Google export this wins
    // even though its "Name" column is also one of the import's own.
    const char* note;
    // These layouts have no billing name column, so each client's is made from the name line:
    // upper case, without blanks and punctuation, cut to twelve characters. Anna Maria Schmidt
    // gives ANNAMARIASCH. Each one made is reported.
    ExpectedReading expected;
  } kCases[] = {
      {"Google Contacts today",
       "First Name,Middle Name,Last Name,Name Prefix,Organization Name,Organization Title,Notes,Labels,"
       "E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value,Address 1 - Label,"
       "Address 1 - Formatted,Address 1 - Street,Address 1 - City,Address 1 - PO Box,Address 1 - Region,"
       "Address 1 - Postal Code,Address 1 - Country,Address 1 - Extended Address,Address 2 - Street,"
       "Address 2 - City\r\n"
       "Anna,Maria,Schmidt,Dr.,Acme GmbH,CEO,Met at fair,* myContacts,Work,anna@example.org ::: "
       "a@example.org,"
       "Mobile,+49 170 1,Work,\"Hauptstr. 1\nBerlin\",Hauptstr. 1,Berlin,PF 12,BE,10115,Germany,"
       "Hinterhaus,Nebenweg 2,Potsdam\r\n"
       ",,,,Acme GmbH,,,,,,,+49 30 2,,\"Am Markt 3\n12345 Köln\",,,,,,,,,\r\n",
       "read as the CSV of Google Contacts",
       {{"ANNAMARIASCH | name: Anna Maria Schmidt | 1: Hauptstr. 1 | 2: Hinterhaus | 3: PF 12 | 4: Berlin BE "
         "10115 | rate: 0",
         "ACMEGMBH | name: Acme GmbH | 1: Am Markt 3 | 2: 12345 K\x94ln | 3: @+49 30 2 | rate: 0"},
        {"row 1: column \"Name Prefix\" has no place: left out in 1 row, the first at row 2: \"Dr.\"",
         "row 1: column \"Organization Title\" has no place: left out in 1 row, the first at row 2: \"CEO\"",
         "row 1: column \"Notes\" has no place: left out in 1 row, the first at row 2: \"Met at fair\"",
         "row 1: column \"Labels\" has no place: left out in 1 row, the first at row 2: \"* myContacts\"",
         "row 1: column \"E-mail 1 - Label\" has no place: left out in 1 row, the first at row 2: \"Work\"",
         "row 1: column \"Phone 1 - Label\" has no place: left out in 1 row, the first at row 2: \"Mobile\"",
         "row 1: column \"Address 1 - Label\" has no place: left out in 1 row, the first at row 2: \"Work\"",
         "row 2: company \"Acme GmbH\" has no place beside the person's name: left out",
         "row 2: address 2 \"Nebenweg 2, Potsdam\" has no place: only the first address is taken",
         "row 2: address line \"Germany\": no room in the address lines, left out",
         "row 2: Phone 1 - Value line \"@+49 170 1\": no room in the address lines, left out",
         "row 2: E-mail 1 - Value line \"@anna@example.org\": no room in the address lines, left out",
         "row 2: E-mail 1 - Value line \"@a@example.org\": no room in the address lines, left out",
         "row 2: billing name ANNAMARIASCH made from the name line",
         "row 3: billing name ACMEGMBH made from the name line"}}},
      {"Google Contacts' older export",
       "Name,Given Name,Additional Name,Family Name,Group Membership,E-mail 1 - Type,E-mail 1 - Value,"
       "Phone 1 - Type,Phone 1 - Value,Organization 1 - Name\r\n"
       "Bob Jones,Bob,,Jones,* My Contacts,* Home,bob@example.com,Home,555 1234,\r\n"
       ",,,,,,,,,Plain Company\r\n",
       "read as the CSV of Google Contacts (older export)",
       {{"BOBJONES | name: Bob Jones | 1: @555 1234 | 2: @bob@example.com | rate: 0",
         "PLAINCOMPANY | name: Plain Company | rate: 0"},
        {"row 1: column \"Group Membership\" has no place: left out in 1 row, the first at row 2: \"* My "
         "Contacts\"",
         "row 1: column \"E-mail 1 - Type\" has no place: left out in 1 row, the first at row 2: \"* Home\"",
         "row 1: column \"Phone 1 - Type\" has no place: left out in 1 row, the first at row 2: \"Home\"",
         "row 2: billing name BOBJONES made from the name line",
         "row 3: billing name PLAINCOMPANY made from the name line"}}},
      {"Outlook: the business address first, else the home one",
       "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Business Street,"
       "Business Street 2,Business City,Business State,Business Postal Code,Business Country/Region,"
       "Home Street,Home City,Home Postal Code,Business Phone,Mobile Phone,E-mail Address,Notes\r\n"
       "Mr.,John,,Doe,,Doe & Co,,,1 Main St,Suite 5,Springfield,IL,62701,,,,,555-0100,,,\r\n"
       ",Jane,,Roe,,,,,,,,,,,7 Elm Rd,Shelbyville,12345,,555-0199,jane@example.net,\r\n",
       "read as the CSV of Outlook",
       {{"JOHNDOE | name: John Doe | 1: 1 Main St | 2: Suite 5 | 3: Springfield IL 62701 | 4: @555-0100 | "
         "rate: 0",
         "JANEROE | name: Jane Roe | 1: 7 Elm Rd | 2: Shelbyville 12345 | 3: @555-0199 | 4: "
         "@jane@example.net | rate: 0"},
        {"row 1: column \"Title\" has no place: left out in 1 row, the first at row 2: \"Mr.\"",
         "row 1: 4 columns with no place are empty in every row: \"Suffix\", \"Department\", \"Job Title\", "
         "\"Notes\"",
         "row 2: company \"Doe & Co\" has no place beside the person's name: left out",
         "row 2: billing name JOHNDOE made from the name line",
         "row 3: billing name JANEROE made from the name line"}}},
      {"Thunderbird",
       "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Work Phone,Home Phone,"
       "Home Address,Home Address 2,Home City,Home State,Home ZipCode,Home Country,Work "
       "Address,Organization\r\n"
       "Eva,Lind,Eva Lind (work),,eva@example.se,,08 123,,Storgatan 1,,Stockholm,,111 22,Sweden,,\r\n",
       "read as the CSV of Thunderbird",
       {{"EVALINDWORK | name: Eva Lind (work) | 1: Storgatan 1 | 2: Stockholm 111 22 | 3: Sweden | 4: @08 "
         "123 | rate: 0"},
        {"row 1: column \"Nickname\" has no place; it is empty in every row",
         "row 2: Primary Email line \"@eva@example.se\": no room in the address lines, left out",
         "row 2: billing name EVALINDWORK made from the name line"}}},
      // Every value quoted, a line break inside one written as \n, the PO box
      // and the street in one cell joined by a blank.
      {"Evolution",
       "\"given_name\",\"family_name\",\"full_name\",\"nickname\",\"email_1\",\"email_2\",\"wants_html\","
       "\"business_phone\",\"home_phone\",\"business_fax\",\"pager\",\"mobile_phone\",\"Home Address\","
       "\"Home Address2\",\"Home Address City\",\"Home Address State\",\"Home Address PostCode\","
       "\"Home Address Country\",\"Business Address\",\"Business Address2\",\"Business Address City\","
       "\"Business Address State\",\"Business Address PostCode\",\"Business Address Country\",\"title\","
       "\"office\",\"org\",\"homepage_url\",\"caluri\",\"Birth Year\",\"Birth Month\",\"Birth Day\","
       "\"note\"\n"
       "\"Ute\",\"Weber\",\"Ute Weber\",\"\",\"ute@example.de\",\"\",\"\",\"\",\"0711 5\",\"\",\"\",\"\","
       "\" Gartenweg 4\\nHinterhaus\",\"\",\"Stuttgart\",\"\",\"70173\",\"\",\" \",\"\",\"\",\"\",\"\",\"\","
       "\"\",\"\",\"\",\"\",\"\",\"1970\",\"0005\",\"0012\",\"Met in\\nMay\"\n"
       "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
       "\" Am Markt 3\",\"\",\"K\u00f6ln\",\"\",\"12345\",\"\",\"\",\"\",\"Acme GmbH\",\"\",\"\",\"\",\"\","
       "\"\",\"\"\n",
       "read as the CSV of Evolution",
       {{"UTEWEBER | name: Ute Weber | 1: Gartenweg 4 | 2: Hinterhaus | 3: Stuttgart 70173 | 4: @0711 5 | "
         "rate: "
         "0",
         "ACMEGMBH | name: Acme GmbH | 1: Am Markt 3 | 2: K\x94ln 12345 | rate: 0"},
        {"row 1: column \"Birth Year\" has no place: left out in 1 row, the first at row 2: \"1970\"",
         "row 1: column \"Birth Month\" has no place: left out in 1 row, the first at row 2: \"0005\"",
         "row 1: column \"Birth Day\" has no place: left out in 1 row, the first at row 2: \"0012\"",
         "row 1: column \"note\" has no place: left out in 1 row, the first at row 2: \"Met in\\nMay\"",
         "row 1: 7 columns with no place are empty in every row: \"nickname\", \"wants_html\", \"pager\", "
         "\"title\", \"office\", \"homepage_url\", \"caluri\"",
         "row 2: email_1 line \"@ute@example.de\": no room in the address lines, left out",
         "row 2: billing name UTEWEBER made from the name line",
         "row 3: billing name ACMEGMBH made from the name line"}}},
  };
  for (const auto& c : kCases) {
    // Called without a callback, so no name counts as stored and no row is refused on that ground.
    const ImportReading reading = ReadCsvClients(c.csv);
    EXPECT_EQ(reading.failure, std::nullopt) << c.what;
    // Exactly one note is expected; a second one would fail the case as much as a missing one.
    EXPECT_EQ(reading.notes, std::vector<std::string>{c.note}) << c.what;
    EXPECT_EQ(Summaries(reading), c.expected.clients) << c.what;
    // Unplaced columns that hold text get a report each, quoting the first value as written, so
    // the \n in Evolution's note stays a backslash and an n although the same pair splits an
    // address cell. Unplaced columns empty in every row are gathered in one report: Outlook's four
    // share a line, and Thunderbird's Nickname has a wording of its own.
    EXPECT_EQ(ReportLines(reading), c.expected.reports) << c.what;
    EXPECT_EQ(reading.refused, c.expected.refused) << c.what;
  }
}

// The common end of three failure messages. It starts with a semicolon because it is appended to a
// finished clause, and it is wrapped in std::string at each use because two character pointers
// cannot be added.
constexpr const char* kWhatTheImportTakes =
    "; the import takes the columns of the export (\"Billing Name\", \"Name\", \"Address 1\" to \"Address "
    "4\", "
    "\"RE Line\", \"Rate Version\", \"Start Balance\", \"Charges\", \"Credits\", \"Shares Address Of\") and "
    "the CSV of Google Contacts, Outlook, Thunderbird and Evolution; from another address book (abook, for "
    "one) export the contacts as vCards and import them with --import=vcard";

// The messages follow how far the header gets: no bytes after an optional byte-order mark, no
// known column at all, or known columns but none that could name a client. In the last case the
// wording depends on whether the header was taken for an address book's, as "E-mail Address" and
// "Business Phone" are for Outlook's.
TEST(CsvReaderTest, FilesThatGiveNothing) {
  // Shared by two cases that look the same to the reader: a header with foreign column names, and
  // a file whose first row is already data.
  const std::string noHeader =
      "the header row names no column the import takes (a file without a header row, such as abook's CSV, "
      "has "
      "none)" +
      std::string(kWhatTheImportTakes);
  const struct {
    const char* csv;
    std::string failure;
  } kCases[] = {
      {"", "the file is empty: it has no header row"},
      {"\xEF\xBB\xBF", "the file is empty: it has no header row"},
      {"Address 1,Charges\n1 Main St,3\n",
       "the header row names neither a \"Billing Name\" nor a \"Name\" column" +
           std::string(kWhatTheImportTakes)},
      {"Kundennummer;Firma;Strasse\n1;A;B\n", noHeader},
      // abook's CSV: no header row.
      {"\"John Doe\",\"john@example.org\",\"1 Main St\",\"\",\"Springfield\"\n", noHeader},
      {"E-mail Address,Business Phone\na@b.c,1\n",
       "the header row of this Outlook CSV names no column of a name or a company" +
           std::string(kWhatTheImportTakes)},
  };
  for (const auto& c : kCases) {
    const ImportReading reading = ReadCsvClients(c.csv);
    // A value is compared with an optional, which is equal only if it holds that text, so a
    // reading without a failure does not pass.
    EXPECT_EQ(reading.failure, c.failure) << c.csv;
    // A failure leaves no clients behind, even where data rows follow the header, so there is
    // never a partial list beside a failure in these cases.
    EXPECT_TRUE(reading.clients.empty()) << c.csv;
  }
}

}  // namespace
}  // namespace custaddr::test
