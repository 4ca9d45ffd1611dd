#include "tools/csv_reader.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <vector>

#include "text/text.h"

namespace custaddr {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Positions in kCsvColumnNames.
namespace column {
constexpr std::size_t kBillingName = 0;
constexpr std::size_t kName = 1;
constexpr std::size_t kAddress1 = 2;
constexpr std::size_t kReLine = 6;
constexpr std::size_t kRateVersion = 7;
constexpr std::size_t kStartBalance = 8;
constexpr std::size_t kCharges = 9;
constexpr std::size_t kCredits = 10;
constexpr std::size_t kSharesAddressOf = 12;
}  // namespace column
static_assert(kCsvColumnNames[column::kBillingName] == "Billing Name" &&
              kCsvColumnNames[column::kName] == "Name" && kCsvColumnNames[column::kAddress1] == "Address 1" &&
              kCsvColumnNames[column::kAddress1 + 3] == "Address 4" &&
              kCsvColumnNames[column::kReLine] == "RE Line" &&
              kCsvColumnNames[column::kRateVersion] == "Rate Version" &&
              kCsvColumnNames[column::kStartBalance] == "Start Balance" &&
              kCsvColumnNames[column::kCharges] == "Charges" &&
              kCsvColumnNames[column::kCredits] == "Credits" &&
              kCsvColumnNames[column::kSharesAddressOf] == "Shares Address Of");

struct CsvRecord {
  std::vector<std::string> fields;
  bool quoteOpen = false;  // the file ended inside a quoted field
};

bool AtLineEnd(std::string_view rest) { return rest.starts_with('\n') || rest.starts_with('\r'); }

void SkipLineEnd(std::string_view& rest) {
  if (rest.starts_with("\r\n")) {
    rest.remove_prefix(2);
  } else if (AtLineEnd(rest)) {
    rest.remove_prefix(1);
  }
}

// A quoted field from its opening quote; what follows the closing quote up
// to the separator is kept as it stands.
void ReadQuoted(std::string_view& rest, char separator, std::string& field, CsvRecord& record) {
  rest.remove_prefix(1);
  for (;;) {
    const std::size_t quote = rest.find('"');
    if (quote == std::string_view::npos) {
      field += rest;
      rest = {};
      record.quoteOpen = true;
      return;
    }
    field += rest.substr(0, quote);
    rest.remove_prefix(quote + 1);
    if (!rest.starts_with('"')) break;
    field += '"';
    rest.remove_prefix(1);
  }
  while (!rest.empty() && rest.front() != separator && !AtLineEnd(rest)) {
    field += rest.front();
    rest.remove_prefix(1);
  }
}

// The next record of the file; nullopt at its end.
std::optional<CsvRecord> NextRecord(std::string_view& rest, char separator) {
  if (rest.empty()) return std::nullopt;
  CsvRecord record;
  for (;;) {
    std::string& field = record.fields.emplace_back();
    if (rest.starts_with('"')) {
      ReadQuoted(rest, separator, field, record);
    } else {
      while (!rest.empty() && rest.front() != separator && !AtLineEnd(rest)) {
        field += rest.front();
        rest.remove_prefix(1);
      }
    }
    if (!rest.starts_with(separator)) break;
    rest.remove_prefix(1);
  }
  SkipLineEnd(rest);
  return record;
}

std::optional<std::size_t> KnownColumn(std::string_view name) {
  const std::string_view trimmed = TrimBlanksAndTabs(name);
  for (std::size_t i = 0; i < kCsvColumnNames.size(); ++i) {
    if (EqualIgnoringAsciiCase(trimmed, kCsvColumnNames[i])) return i;
  }
  return std::nullopt;
}

int KnownColumnCount(std::string_view text, char separator) {
  const std::optional<CsvRecord> header = NextRecord(text, separator);
  if (!header) return 0;
  return static_cast<int>(
      std::count_if(header->fields.begin(), header->fields.end(),
                    [](const std::string& name) { return KnownColumn(name).has_value(); }));
}

// The columns a header row names: for each known column the position of its
// field, or nullopt.
using ColumnPositions = std::array<std::optional<std::size_t>, kCsvColumnNames.size()>;

ColumnPositions ReadHeader(const CsvRecord& header, std::vector<std::string>& notices) {
  ColumnPositions positions;
  for (std::size_t at = 0; at < header.fields.size(); ++at) {
    const std::string_view name = TrimBlanksAndTabs(header.fields[at]);
    if (name.empty()) continue;
    const std::optional<std::size_t> known = KnownColumn(name);
    if (!known) {
      notices.push_back("column \"" + std::string(name) + "\" is not known: left out");
    } else if (positions[*known]) {
      notices.push_back("column \"" + std::string(name) + "\" appears again: the first is taken");
    } else {
      positions[*known] = at;
    }
  }
  return positions;
}

bool IsEmptyRow(const CsvRecord& record) {
  return std::all_of(record.fields.begin(), record.fields.end(),
                     [](const std::string& field) { return TrimBlanksAndTabs(field).empty(); });
}

// Reads one row's fields by column.
class Row {
 public:
  Row(const CsvRecord& record, const ColumnPositions& positions) : record_(record), positions_(positions) {}

  bool Has(std::size_t column) const { return positions_[column].has_value(); }
  // The field of a column the header names; empty where the row is short.
  std::string Field(std::size_t column) const {
    const std::optional<std::size_t> at = positions_[column];
    if (!at || *at >= record_.fields.size()) return {};
    return record_.fields[*at];
  }
  std::optional<std::string> OptionalField(std::size_t column) const {
    if (!Has(column)) return std::nullopt;
    return Field(column);
  }

 private:
  const CsvRecord& record_;
  const ColumnPositions& positions_;
};

// The fields past the header's last one that hold something.
int FieldsBeyondHeader(const CsvRecord& record, std::size_t headerFields) {
  int count = 0;
  for (std::size_t at = headerFields; at < record.fields.size(); ++at) {
    if (!TrimBlanksAndTabs(record.fields[at]).empty()) ++count;
  }
  return count;
}

// An amount column's value; a refusal of the row when it is no number.
std::optional<double> Amount(const Row& row, std::size_t column, char separator, ClientDraft& draft) {
  const std::string text = row.Field(column);
  if (TrimBlanksAndTabs(text).empty()) return std::nullopt;
  const std::optional<double> amount = CsvAmount(text, separator);
  if (!amount && !draft.refusal) {
    draft.refusal = std::string(kCsvColumnNames[column]) + " \"" + text + "\" is not a number";
    if (separator == ';') *draft.refusal += " (a decimal comma in a semicolon-separated file)";
  }
  return amount;
}

ClientDraft DraftOf(const CsvRecord& record, const ColumnPositions& positions, std::size_t headerFields,
                    char separator, int rowNo) {
  const Row row(record, positions);
  ClientDraft draft;
  draft.source = {SourcePosition::Kind::kRow, rowNo};
  if (record.quoteOpen) {
    draft.refusal = "a quoted field is not closed before the end of the file";
    return draft;
  }
  draft.billingName = row.OptionalField(column::kBillingName);
  draft.nameLine = row.Field(column::kName);
  for (std::size_t i = 0; i < draft.addressLines.size(); ++i)
    draft.addressLines[i] = row.Field(column::kAddress1 + i);
  draft.reLine = row.Field(column::kReLine);
  draft.rateVersion = row.Field(column::kRateVersion);
  draft.startBalance = Amount(row, column::kStartBalance, separator, draft);
  draft.charges = Amount(row, column::kCharges, separator, draft);
  draft.credits = Amount(row, column::kCredits, separator, draft);
  draft.sharesAddressOf = row.OptionalField(column::kSharesAddressOf);
  if (const int beyond = FieldsBeyondHeader(record, headerFields); beyond > 0) {
    draft.notices.push_back(std::to_string(beyond) + (beyond == 1 ? " field" : " fields") +
                            " beyond the header's columns left out");
  }
  return draft;
}

}  // namespace

std::optional<double> CsvAmount(std::string_view text, char separator) {
  const char decimalMark = separator == ';' ? ',' : '.';
  std::string_view number = TrimBlanksAndTabs(text);
  std::string plain;
  if (number.starts_with('+') || number.starts_with('-')) {
    if (number.front() == '-') plain += '-';
    number.remove_prefix(1);
  }
  bool markSeen = false;
  bool digitSeen = false;
  for (const char c : number) {
    if (c >= '0' && c <= '9') {
      plain += c;
      digitSeen = true;
    } else if (c == decimalMark && !markSeen) {
      plain += '.';
      markSeen = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digitSeen) return std::nullopt;
  double amount = 0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), amount);
  if (result.ec != std::errc{} || result.ptr != plain.data() + plain.size()) return std::nullopt;
  return amount;
}

ImportReading ReadCsvClients(std::string_view bytes, const StoredNameTest& isStored) {
  ImportReading reading;
  std::string_view rest = bytes;
  if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  const char separator = KnownColumnCount(rest, ';') > KnownColumnCount(rest, ',') ? ';' : ',';
  const std::optional<CsvRecord> header = NextRecord(rest, separator);
  if (!header) {
    reading.failure = "the file is empty: it has no header row";
    return reading;
  }
  std::vector<std::string> headerNotices;
  const ColumnPositions positions = ReadHeader(*header, headerNotices);
  if (!positions[column::kBillingName] && !positions[column::kName]) {
    reading.failure = "the header row names neither a \"Billing Name\" nor a \"Name\" column";
    return reading;
  }
  constexpr SourcePosition kHeaderRow{SourcePosition::Kind::kRow, 1};
  for (std::string& notice : headerNotices) reading.reports.push_back({kHeaderRow, std::move(notice)});

  ImportRules rules(isStored);
  int rowNo = 1;
  while (const std::optional<CsvRecord> record = NextRecord(rest, separator)) {
    ++rowNo;
    if (IsEmptyRow(*record)) continue;
    rules.Take(DraftOf(*record, positions, header->fields.size(), separator, rowNo), reading);
  }
  return reading;
}

}  // namespace custaddr
