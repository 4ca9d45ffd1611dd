#pragma once

#include <optional>
#include <string_view>

#include "tools/import_client.h"

namespace custaddr {

// The clients of a CSV file (RFC 4180: fields quoted with doubled quotes,
// line breaks inside quotes, CR LF or LF line ends), in the character set
// DetectEncoding finds or options name. The header row tells the separator
// (comma, semicolon or tab): the one that finds the most known column names,
// a tie going to the comma. The columns are those of kCsvColumnNames, found
// by name in any order, case ignored and blanks round them too; at least the
// billing name or the name line must be there, and the billing name is made
// from the name line where its column is missing. Total Due is left out: it
// follows from the others. A header that names more columns of a service's
// layout (ServiceLayouts) is read in that layout instead: name line, address
// lines and "@" lines from the columns of their roles, the billing name made.
// Every column with no place is reported once, with how many rows lose a
// value and the first; an empty row is no client. An amount that is not a
// number, or that the file leaves ambiguous, refuses its row.
ImportReading ReadCsvClients(std::string_view bytes, const StoredNameTest& isStored = {},
                             const ImportOptions& options = {});

// The decimal mark of a file's amounts.
enum class DecimalMark { kUnsettled, kPoint, kComma };

// A number text as a CSV file gives it, or why it is none.
struct CsvNumber {
  std::optional<double> amount;
  std::string fault;       // "is not a number", "could be 1250 or 1.25: ..."
  bool ambiguous = false;  // a thousands group or decimals alike, and the file does not say
};

// An amount as a CSV file gives it: an optional sign, digits, a decimal
// point or a decimal comma, thousands groups of three set off by the other
// mark ("1.234,50", "1,234.50"), blanks round it allowed. A text with one
// mark before exactly three digits ("1.250") reads as the file's mark says,
// and is refused while the file does not settle it.
CsvNumber CsvAmount(std::string_view text, DecimalMark fileMark);

// The decimal mark a number text shows by itself ("12.50", "1.234,5",
// "1.234.567"), if any.
std::optional<DecimalMark> SettledDecimalMark(std::string_view text);

}  // namespace custaddr
