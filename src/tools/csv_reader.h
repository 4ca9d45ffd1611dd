#pragma once

#include <optional>
#include <string_view>

#include "tools/import_client.h"

namespace custaddr {

// The clients of a CSV file (RFC 4180: fields quoted with doubled quotes,
// line breaks inside quotes, CR LF or LF line ends), UTF-8 with or without a
// byte-order mark. The header row tells a comma-separated file from a
// semicolon-separated one: the separator that finds more known column names.
// The columns are those of kCsvColumnNames, found by name in any order, case
// ignored and blanks round them too; at least the billing name or the name
// line must be there, and the billing name is made from the name line where
// its column is missing. Total Due is left out: it follows from the others.
// Unknown columns are reported and left out; an empty row is no client.
// An amount that is not a number refuses its row.
ImportReading ReadCsvClients(std::string_view bytes, const StoredNameTest& isStored = {});

// An amount as a CSV file gives it: a plain decimal (an optional sign,
// digits, a decimal mark and digits), blanks round it allowed. The decimal
// mark is the point in a comma-separated file and the comma in a
// semicolon-separated one, as spreadsheets save them; a thousands separator
// is no part of it. nullopt when the text is no such number.
std::optional<double> CsvAmount(std::string_view text, char separator);

}  // namespace custaddr
