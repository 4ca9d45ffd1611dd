#include "tools/csv_reader.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <vector>

#include "text/text.h"
#include "tools/import_encoding.h"

namespace custaddr {

namespace {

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
constexpr std::size_t kTotalDue = 11;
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
              kCsvColumnNames[column::kTotalDue] == "Total Due" &&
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

// The separator the header row reads best with: the one that finds the most
// known column names; a tie goes to the comma, then the semicolon.
char SeparatorOf(std::string_view text) {
  char best = ',';
  int bestCount = KnownColumnCount(text, ',');
  for (const char separator : {';', '\t'}) {
    const int count = KnownColumnCount(text, separator);
    if (count > bestCount) {
      best = separator;
      bestCount = count;
    }
  }
  return best;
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

// The columns whose numbers tell the decimal mark of the file.
constexpr std::size_t kNumberColumns[] = {column::kRateVersion, column::kStartBalance, column::kCharges,
                                          column::kCredits, column::kTotalDue};

// The decimal mark the file's numbers settle: unsettled when none does, or
// when some settle the point and others the comma.
DecimalMark FileDecimalMark(const std::vector<CsvRecord>& records, const ColumnPositions& positions) {
  bool point = false;
  bool comma = false;
  for (const CsvRecord& record : records) {
    for (const std::size_t column : kNumberColumns) {
      const std::optional<std::size_t> at = positions[column];
      if (!at || *at >= record.fields.size()) continue;
      const std::optional<DecimalMark> mark = SettledDecimalMark(record.fields[*at]);
      if (mark == DecimalMark::kPoint) point = true;
      if (mark == DecimalMark::kComma) comma = true;
    }
  }
  if (point == comma) return DecimalMark::kUnsettled;
  return point ? DecimalMark::kPoint : DecimalMark::kComma;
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
std::optional<double> Amount(const Row& row, std::size_t column, DecimalMark mark, ClientDraft& draft) {
  const std::string text = row.Field(column);
  if (TrimBlanksAndTabs(text).empty()) return std::nullopt;
  const CsvNumber number = CsvAmount(text, mark);
  if (!number.amount && !draft.refusal)
    draft.refusal = std::string(kCsvColumnNames[column]) + " \"" + text + "\" " + number.fault;
  return number.amount;
}

// A rate version written as a whole number with decimals ("2.0", "2,00") is
// that digit; any other text goes on as it stands, for the rules to judge.
std::string RateVersion(const Row& row, DecimalMark mark, ClientDraft& draft) {
  const std::string text = row.Field(column::kRateVersion);
  const std::string_view trimmed = TrimBlanksAndTabs(text);
  if (trimmed.find_first_of(".,") == std::string_view::npos) return text;
  const CsvNumber number = CsvAmount(trimmed, mark);
  if (number.amount && *number.amount >= 0 && *number.amount <= 9 &&
      *number.amount == static_cast<int>(*number.amount))
    return std::to_string(static_cast<int>(*number.amount));
  if (number.ambiguous && !draft.refusal)
    draft.refusal = std::string(kCsvColumnNames[column::kRateVersion]) + " \"" + text + "\" " + number.fault;
  return text;
}

ClientDraft DraftOf(const CsvRecord& record, const ColumnPositions& positions, std::size_t headerFields,
                    DecimalMark mark, int rowNo) {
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
  draft.rateVersion = RateVersion(row, mark, draft);
  draft.startBalance = Amount(row, column::kStartBalance, mark, draft);
  draft.charges = Amount(row, column::kCharges, mark, draft);
  draft.credits = Amount(row, column::kCredits, mark, draft);
  draft.sharesAddressOf = row.OptionalField(column::kSharesAddressOf);
  if (const int beyond = FieldsBeyondHeader(record, headerFields); beyond > 0) {
    draft.notices.push_back(std::to_string(beyond) + (beyond == 1 ? " field" : " fields") +
                            " beyond the header's columns left out");
  }
  return draft;
}

}  // namespace

namespace {

std::size_t Count(std::string_view text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

char OtherMark(char mark) { return mark == '.' ? ',' : '.'; }
DecimalMark MarkOf(char mark) { return mark == '.' ? DecimalMark::kPoint : DecimalMark::kComma; }

// How a number text uses its marks.
struct NumberShape {
  bool negative = false;
  std::string_view digits;  // without the sign
  char decimal = 0;         // the mark that separates the decimals; 0: none
  bool settled = false;     // the text alone shows which mark is the decimal one
  bool ambiguous = false;   // one mark before exactly three digits: a thousands group or decimals alike
};

std::optional<NumberShape> ShapeOf(std::string_view text) {
  NumberShape shape;
  std::string_view number = TrimBlanksAndTabs(text);
  if (number.starts_with('+') || number.starts_with('-')) {
    shape.negative = number.front() == '-';
    number.remove_prefix(1);
  }
  if (number.find_first_not_of("0123456789.,") != std::string_view::npos) return std::nullopt;
  if (number.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
  shape.digits = number;
  const std::size_t points = Count(number, '.');
  const std::size_t commas = Count(number, ',');
  if (points > 0 && commas > 0) {
    // "1.234,50", "1,234.50": the last mark is the decimal one.
    shape.decimal = number[number.find_last_of(".,")];
    shape.settled = true;
  } else if (points + commas > 1) {
    // "1.234.567": thousands groups, so decimals would take the other mark.
    shape.decimal = 0;
    shape.settled = true;
  } else if (points + commas == 1) {
    const char mark = points > 0 ? '.' : ',';
    const std::size_t at = number.find(mark);
    const std::string_view before = number.substr(0, at);
    const std::size_t after = number.size() - at - 1;
    shape.ambiguous = after == 3 && !before.empty() && before.size() <= 3 && before.front() != '0';
    shape.decimal = mark;
    shape.settled = !shape.ambiguous;
  }
  return shape;
}

// The integer part's thousands groups: the first of one to three digits,
// each after it of three.
bool GroupsAreSound(std::string_view integer, char groupMark) {
  std::size_t at = 0;
  bool first = true;
  for (;;) {
    const std::size_t end = integer.find(groupMark, at);
    const std::size_t length = (end == std::string_view::npos ? integer.size() : end) - at;
    if (first ? (length < 1 || length > 3) : length != 3) return false;
    if (end == std::string_view::npos) return true;
    at = end + 1;
    first = false;
  }
}

std::string WithoutTrailingZeros(std::string decimal) {
  decimal.erase(decimal.find_last_not_of('0') + 1);
  if (decimal.ends_with('.')) decimal.pop_back();
  return decimal;
}

}  // namespace

std::optional<DecimalMark> SettledDecimalMark(std::string_view text) {
  const std::optional<NumberShape> shape = ShapeOf(text);
  if (!shape || !shape->settled) return std::nullopt;
  if (shape->decimal != 0) return MarkOf(shape->decimal);
  // Only thousands groups: the decimals take the other mark.
  return MarkOf(OtherMark(shape->digits.find('.') != std::string_view::npos ? '.' : ','));
}

CsvNumber CsvAmount(std::string_view text, DecimalMark fileMark) {
  const CsvNumber noNumber{std::nullopt, "is not a number", false};
  std::optional<NumberShape> shape = ShapeOf(text);
  if (!shape) return noNumber;
  const std::string_view digits = shape->digits;
  if (shape->ambiguous) {
    const char mark = shape->decimal;
    if (fileMark == DecimalMark::kUnsettled) {
      const std::string sign = shape->negative ? "-" : "";
      std::string grouped = sign + std::string(digits);
      std::erase(grouped, mark);
      std::string decimal = sign + std::string(digits);
      decimal[decimal.find(mark)] = '.';
      return {std::nullopt,
              "could be " + grouped + " or " + WithoutTrailingZeros(decimal) +
                  ": no other amount in the file settles whether \"" + std::string(1, mark) +
                  "\" marks thousands or decimals",
              true};
    }
    if (fileMark != MarkOf(mark)) shape->decimal = 0;
  }
  const char decimal = shape->decimal;
  const std::size_t decimalAt = decimal == 0 ? std::string_view::npos : digits.rfind(decimal);
  const std::string_view integer = digits.substr(0, decimalAt);
  const std::string_view fraction =
      decimalAt == std::string_view::npos ? std::string_view() : digits.substr(decimalAt + 1);
  if (fraction.find_first_of(".,") != std::string_view::npos) return noNumber;
  std::string plain = shape->negative ? "-" : "";
  if (integer.find_first_of(".,") != std::string_view::npos) {
    const char groupMark = decimal == 0 ? integer[integer.find_first_of(".,")] : OtherMark(decimal);
    if (integer.find(OtherMark(groupMark)) != std::string_view::npos || !GroupsAreSound(integer, groupMark))
      return noNumber;
    for (const char c : integer) {
      if (c != groupMark) plain += c;
    }
  } else {
    plain += integer;
  }
  if (plain.empty() || plain == "-") plain += '0';
  if (!fraction.empty()) plain += "." + std::string(fraction);
  double amount = 0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), amount);
  if (result.ec != std::errc{} || result.ptr != plain.data() + plain.size()) return noNumber;
  return {amount, {}, false};
}

ImportReading ReadCsvClients(std::string_view bytes, const StoredNameTest& isStored,
                             const ImportOptions& options) {
  ImportReading reading;
  std::optional<std::string> note;
  const std::string text = FileTextAsUtf8(bytes, options.encoding, note);
  if (note) reading.notes.push_back(*note);
  std::string_view rest = text;
  const char separator = SeparatorOf(rest);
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

  std::vector<CsvRecord> records;
  while (std::optional<CsvRecord> record = NextRecord(rest, separator)) records.push_back(std::move(*record));
  const DecimalMark mark = FileDecimalMark(records, positions);

  std::vector<ClientDraft> drafts;
  int rowNo = 1;
  for (const CsvRecord& record : records) {
    ++rowNo;
    if (IsEmptyRow(record)) continue;
    drafts.push_back(DraftOf(record, positions, header->fields.size(), mark, rowNo));
  }
  ImportRules(isStored).TakeAll(drafts, reading);
  return reading;
}

}  // namespace custaddr
