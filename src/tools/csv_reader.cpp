#include "tools/csv_reader.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "text/text.h"
#include "tools/csv_layouts.h"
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

// Bounds of a record read, so that a file of any content is read in bounded
// memory: a field is cut at kMostFieldBytes, and the fields after the
// kMostFields-th are counted, not kept. Both lie far beyond what a client
// list or an address book's export holds.
constexpr std::size_t kMostFieldBytes = std::size_t{1} << 16;
constexpr std::size_t kMostFields = 256;

struct CsvRecord {
  // Views into the file's text, or into the reader's copies of quoted
  // fields that had to be put together.
  std::vector<std::string_view> fields;
  bool quoteOpen = false;  // the file ended inside a quoted field
  bool cut = false;        // a field was longer than kMostFieldBytes
  int fieldsDropped = 0;   // beyond kMostFields, with something in them
};

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

void SkipLineEnd(std::string_view& rest) {
  if (rest.starts_with("\r\n")) {
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsLineEnd(rest.front())) {
    rest.remove_prefix(1);
  }
}

// The records of a file's text, one after the other. A field that reads as
// it stands in the text (unquoted, or quoted with no doubled quote and
// nothing after its closing quote) is a view into the text; the others are
// put together in copies that stay where they are while the reader lives.
class RecordReader {
 public:
  RecordReader(std::string_view text, char separator) : rest_(text), separator_(separator) {}

  // Reads the next record into `record`, whose room for fields it keeps;
  // false at the end of the text.
  bool Next(CsvRecord& record) {
    if (rest_.empty()) return false;
    record.fields.clear();
    record.quoteOpen = false;
    record.cut = false;
    record.fieldsDropped = 0;
    // Room for the columns of any of the layouts' usual rows.
    record.fields.reserve(32);
    // Most lines hold no quote: their fields are what lies between the separators.
    const std::string_view line = rest_.substr(0, LineLength(rest_));
    if (line.size() <= kMostFieldBytes && line.find('"') == std::string_view::npos) {
      SplitLine(line, record);
      rest_.remove_prefix(line.size());
    } else {
      ReadFields(record);
    }
    SkipLineEnd(rest_);
    return true;
  }

 private:
  // The length of the text up to the first line end.
  static std::size_t LineLength(std::string_view text) {
    const std::size_t lineFeed = std::min(text.find('\n'), text.size());
    return std::min(text.substr(0, lineFeed).find('\r'), lineFeed);
  }

  static void Keep(std::string_view field, CsvRecord& record) {
    if (record.fields.size() < kMostFields) {
      record.fields.push_back(field);
    } else if (!TrimBlanksAndTabs(field).empty()) {
      ++record.fieldsDropped;
    }
  }

  // The fields of a line with no quote, none of them too long.
  void SplitLine(std::string_view line, CsvRecord& record) const {
    const char* at = line.data();
    const char* const end = at + line.size();
    for (;;) {
      const auto* separator = static_cast<const char*>(std::memchr(at, separator_, end - at));
      if (separator == nullptr) break;
      Keep(std::string_view(at, separator), record);
      at = separator + 1;
    }
    Keep(std::string_view(at, end), record);
  }

  // The fields from here to the end of the record, quoted or not.
  void ReadFields(CsvRecord& record) {
    for (;;) {
      std::string_view field = rest_.starts_with('"') ? Quoted(record) : Plain();
      if (field.size() > kMostFieldBytes) {
        field = field.substr(0, kMostFieldBytes);
        record.cut = true;
      }
      Keep(field, record);
      if (!rest_.starts_with(separator_)) return;
      rest_.remove_prefix(1);
    }
  }

  // The unquoted text from here to the separator or the line end.
  std::string_view Plain() {
    std::size_t end = 0;
    while (end < rest_.size() && rest_[end] != separator_ && !IsLineEnd(rest_[end])) ++end;
    const std::string_view plain = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return plain;
  }

  // A quoted field from its opening quote; what follows the closing quote
  // up to the separator is kept as it stands.
  std::string_view Quoted(CsvRecord& record) {
    const std::size_t close = rest_.find('"', 1);
    if (close == std::string_view::npos) {
      const std::string_view open = rest_.substr(1);
      rest_ = {};
      record.quoteOpen = true;
      return open;
    }
    const std::string_view after = rest_.substr(close + 1);
    if (after.empty() || after.front() == separator_ || IsLineEnd(after.front())) {
      const std::string_view quoted = rest_.substr(1, close - 1);
      rest_ = after;
      return quoted;
    }
    return PutTogether(record);
  }

  // A quoted field with doubled quotes or text after its closing quote,
  // copied piece by piece, no further than kMostFieldBytes.
  std::string_view PutTogether(CsvRecord& record) {
    std::string& field = copies_.emplace_back();
    const auto append = [&](std::string_view piece) {
      const std::size_t room = kMostFieldBytes - std::min(field.size(), kMostFieldBytes);
      if (piece.size() > room) {
        piece = piece.substr(0, room);
        record.cut = true;
      }
      field += piece;
    };
    rest_.remove_prefix(1);
    for (;;) {
      const std::size_t quote = rest_.find('"');
      if (quote == std::string_view::npos) {
        append(rest_);
        rest_ = {};
        record.quoteOpen = true;
        return field;
      }
      append(rest_.substr(0, quote));
      rest_.remove_prefix(quote + 1);
      if (!rest_.starts_with('"')) break;
      append("\"");
      rest_.remove_prefix(1);
    }
    append(Plain());
    return field;
  }

  std::string_view rest_;
  char separator_;
  std::deque<std::string> copies_;
};

std::optional<std::size_t> KnownColumn(std::string_view name) {
  const std::string_view trimmed = TrimBlanksAndTabs(name);
  for (std::size_t i = 0; i < kCsvColumnNames.size(); ++i) {
    if (EqualIgnoringAsciiCase(trimmed, kCsvColumnNames[i])) return i;
  }
  return std::nullopt;
}

// The position in a service's layout of the column a header names.
std::optional<std::size_t> LayoutColumnOf(const CsvLayout& layout, std::string_view name) {
  const std::string_view trimmed = TrimBlanksAndTabs(name);
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    if (EqualIgnoringAsciiCase(trimmed, layout.columns[i].name)) return i;
  }
  return std::nullopt;
}

bool IsKnownName(std::string_view name) {
  if (KnownColumn(name)) return true;
  const std::vector<CsvLayout>& layouts = ServiceLayouts();
  return std::any_of(layouts.begin(), layouts.end(),
                     [&](const CsvLayout& layout) { return LayoutColumnOf(layout, name).has_value(); });
}

int KnownColumnCount(std::string_view text, char separator) {
  RecordReader reader(text, separator);
  CsvRecord header;
  if (!reader.Next(header)) return 0;
  return static_cast<int>(std::count_if(header.fields.begin(), header.fields.end(), IsKnownName));
}

// The layout a header row is in: the export's own (nullptr) or a service's,
// whichever knows more of its column names; a tie goes to the export's, then
// to the earlier service. Also how many names the choice knows.
std::pair<const CsvLayout*, int> LayoutOf(const CsvRecord& header) {
  const auto count = [&](const auto& known) {
    return static_cast<int>(std::count_if(header.fields.begin(), header.fields.end(), known));
  };
  const CsvLayout* best = nullptr;
  int bestCount = count([](std::string_view name) { return KnownColumn(name).has_value(); });
  for (const CsvLayout& layout : ServiceLayouts()) {
    const int known = count([&](std::string_view name) { return LayoutColumnOf(layout, name).has_value(); });
    if (known > bestCount) {
      best = &layout;
      bestCount = known;
    }
  }
  return {best, bestCount};
}

// At most a row for each line of the text.
std::size_t MostRows(std::string_view text) {
  std::size_t rows = 1;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++rows;
  return rows;
}

// What the import takes, for a file it cannot read.
constexpr std::string_view kWhatTheImportTakes =
    "; the import takes the columns of the export (\"Billing Name\", \"Name\", \"Address 1\" to \"Address "
    "4\", "
    "\"RE Line\", \"Rate Version\", \"Start Balance\", \"Charges\", \"Credits\", \"Shares Address Of\") "
    "and the CSV of Google Contacts, Outlook, Thunderbird and Evolution; from another address book "
    "(abook, for one) export the contacts as vCards and import them with --import=vcard";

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

// The header's columns the layout has no place for, by position.
using UnplacedColumns = std::vector<std::size_t>;

// For each column of a layout (known names counted from 0) the position of
// its field, or nullopt; a column named twice is taken the first time.
template <typename Positions, typename Known>
Positions ReadHeader(const CsvRecord& header, Positions positions, const Known& known,
                     std::vector<std::string>& notices, UnplacedColumns& unplaced) {
  for (std::size_t at = 0; at < header.fields.size(); ++at) {
    const std::string_view name = TrimBlanksAndTabs(header.fields[at]);
    const std::optional<std::size_t> column = name.empty() ? std::nullopt : known(name);
    if (!column) {
      unplaced.push_back(at);
    } else if (positions[*column]) {
      notices.push_back("column \"" + std::string(name) + "\" appears again: the first is taken");
      unplaced.push_back(at);
    } else {
      positions[*column] = at;
    }
  }
  return positions;
}

std::string Rows(std::size_t count) { return std::to_string(count) + (count == 1 ? " row" : " rows"); }

// What the rows hold in the columns with no place: for each, how many rows
// give it a value, and the first.
class UnplacedValues {
 public:
  explicit UnplacedValues(const UnplacedColumns& columns) : columns_(columns), values_(columns.size()) {}

  void Add(const CsvRecord& record, int rowNo) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i] >= record.fields.size()) continue;
      const std::string_view value = TrimBlanksAndTabs(record.fields[columns_[i]]);
      if (value.empty()) continue;
      if (values_[i].filled++ == 0)
        values_[i].first = "row " + std::to_string(rowNo) + ": \"" + std::string(value) + "\"";
    }
  }

  // One line for each column that holds something, with the first value it
  // loses; one line for those empty in every row.
  std::vector<std::string> Reports(const CsvRecord& header) const {
    std::vector<std::string> reports;
    std::string empty;
    std::size_t emptyCount = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const std::string name(TrimBlanksAndTabs(header.fields[columns_[i]]));
      // A column without a name (a spreadsheet's row numbers) is named by
      // its place; empty, it is only a separator at the end of the lines.
      const std::string column =
          name.empty() ? std::to_string(columns_[i] + 1) + ", which has no name," : "\"" + name + "\"";
      if (values_[i].filled > 0) {
        reports.push_back("column " + column + " has no place: left out in " + Rows(values_[i].filled) +
                          ", the first at " + values_[i].first);
        continue;
      }
      if (name.empty()) continue;
      empty += (emptyCount++ == 0 ? "\"" : ", \"") + name + "\"";
    }
    if (emptyCount == 1) reports.push_back("column " + empty + " has no place; it is empty in every row");
    if (emptyCount > 1)
      reports.push_back(std::to_string(emptyCount) +
                        " columns with no place are empty in every row: " + empty);
    return reports;
  }

 private:
  struct Values {
    std::size_t filled = 0;
    std::string first;
  };
  const UnplacedColumns& columns_;
  std::vector<Values> values_;
};

bool IsEmptyRow(const CsvRecord& record) {
  return std::all_of(record.fields.begin(), record.fields.end(),
                     [](std::string_view field) { return TrimBlanksAndTabs(field).empty(); });
}

char OtherMark(char mark) { return mark == '.' ? ',' : '.'; }
DecimalMark MarkOf(char mark) { return mark == '.' ? DecimalMark::kPoint : DecimalMark::kComma; }

// The digits of a number while they read as an exact double.
constexpr std::uint64_t kExactDigits = std::uint64_t{1} << 53;

// How a number text uses its marks.
struct NumberShape {
  bool negative = false;
  std::string_view digits;  // without the sign
  char decimal = 0;         // the mark that separates the decimals; 0: none
  bool settled = false;     // the text alone shows which mark is the decimal one
  bool ambiguous = false;   // one mark before exactly three digits: a thousands group or decimals alike
  std::size_t marks = 0;
  std::size_t lastMark = 0;  // where the last mark is in `digits`
  // All the digits as one integer, the marks left out, while it stays below
  // kExactDigits.
  std::uint64_t value = 0;
  bool exact = true;
};

std::optional<NumberShape> ShapeOf(std::string_view text) {
  NumberShape shape;
  std::string_view number = TrimBlanksAndTabs(text);
  if (number.starts_with('+') || number.starts_with('-')) {
    shape.negative = number.front() == '-';
    number.remove_prefix(1);
  }
  std::size_t points = 0;
  std::size_t commas = 0;
  for (std::size_t at = 0; at < number.size(); ++at) {
    const char c = number[at];
    if (c == '.' || c == ',') {
      ++(c == '.' ? points : commas);
      shape.lastMark = at;
    } else if (c >= '0' && c <= '9') {
      if (shape.value >= kExactDigits / 10) shape.exact = false;
      shape.value = shape.value * 10 + static_cast<std::uint64_t>(c - '0');
    } else {
      return std::nullopt;
    }
  }
  shape.marks = points + commas;
  if (shape.marks == number.size()) return std::nullopt;
  shape.digits = number;
  if (points > 0 && commas > 0) {
    // "1.234,50", "1,234.50": the last mark is the decimal one.
    shape.decimal = number[shape.lastMark];
    shape.settled = true;
  } else if (shape.marks > 1) {
    // "1.234.567": thousands groups, so decimals would take the other mark.
    shape.decimal = 0;
    shape.settled = true;
  } else if (shape.marks == 1) {
    const std::size_t before = shape.lastMark;
    const std::size_t after = number.size() - shape.lastMark - 1;
    shape.ambiguous = after == 3 && before >= 1 && before <= 3 && number.front() != '0';
    shape.decimal = number[shape.lastMark];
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

// A number as from_chars reads its plain text ("-1234.5"), the group marks
// of its integer part left out.
std::optional<double> FromPlainText(bool negative, std::string_view integer, char groupMark,
                                    std::string_view fraction) {
  std::string plain;
  plain.reserve(integer.size() + fraction.size() + 3);
  if (negative) plain += '-';
  for (const char c : integer) {
    if (c != groupMark) plain += c;
  }
  if (integer.empty()) plain += '0';
  if (!fraction.empty()) {
    plain += '.';
    plain += fraction;
  }
  double amount = 0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), amount);
  if (result.ec != std::errc{} || result.ptr != plain.data() + plain.size()) return std::nullopt;
  return amount;
}

std::string WithoutTrailingZeros(std::string decimal) {
  decimal.erase(decimal.find_last_not_of('0') + 1);
  if (decimal.ends_with('.')) decimal.pop_back();
  return decimal;
}

CsvNumber NoNumber() { return {std::nullopt, "is not a number", false}; }

// The amount of a number text by its shape, the file's decimal mark
// settling a text that could be either.
CsvNumber AmountOf(const NumberShape& shape, DecimalMark fileMark) {
  const std::string_view digits = shape.digits;
  char decimal = shape.decimal;
  if (shape.ambiguous) {
    const char mark = shape.decimal;
    if (fileMark == DecimalMark::kUnsettled) {
      const std::string sign = shape.negative ? "-" : "";
      std::string grouped = sign + std::string(digits);
      std::erase(grouped, mark);
      std::string asDecimals = sign + std::string(digits);
      asDecimals[asDecimals.find(mark)] = '.';
      return {std::nullopt,
              "could be " + grouped + " or " + WithoutTrailingZeros(asDecimals) +
                  ": no other amount in the file settles whether \"" + std::string(1, mark) +
                  "\" marks thousands or decimals",
              true};
    }
    if (fileMark != MarkOf(mark)) decimal = 0;
  }
  // A decimal mark is always the text's last mark, so the decimals hold none.
  const std::size_t decimalAt = decimal == 0 ? digits.size() : shape.lastMark;
  const std::string_view integer = digits.substr(0, decimalAt);
  const std::string_view fraction = decimal == 0 ? std::string_view() : digits.substr(decimalAt + 1);
  char groupMark = 0;
  if (shape.marks > (decimal == 0 ? 0 : 1)) {
    groupMark = decimal == 0 ? digits[shape.lastMark] : OtherMark(decimal);
    if (integer.find(OtherMark(groupMark)) != std::string_view::npos || !GroupsAreSound(integer, groupMark))
      return NoNumber();
  }
  // While the digits are an exact double and the decimals at most 22, the
  // power of ten is one too, and their one division rounds the value as
  // from_chars does.
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (shape.exact && fraction.size() < std::size(kPowersOfTen)) {
    const double amount = static_cast<double>(shape.value) / kPowersOfTen[fraction.size()];
    return {shape.negative ? -amount : amount, {}, false};
  }
  const std::optional<double> amount = FromPlainText(shape.negative, integer, groupMark, fraction);
  if (!amount) return NoNumber();
  return {amount, {}, false};
}

// The decimal mark a number shows by itself, if any.
std::optional<DecimalMark> SettledMark(const NumberShape& shape) {
  if (!shape.settled) return std::nullopt;
  if (shape.decimal != 0) return MarkOf(shape.decimal);
  // Only thousands groups: the decimals take the other mark.
  return MarkOf(OtherMark(shape.digits.find('.') != std::string_view::npos ? '.' : ','));
}

// The columns whose numbers tell the decimal mark of the file, in the
// order of a row's RowNumbers.
constexpr std::size_t kNumberColumns[] = {column::kRateVersion, column::kStartBalance, column::kCharges,
                                          column::kCredits, column::kTotalDue};
static_assert(kNumberColumns[1] == kNumberColumns[0] + 1 && kNumberColumns[2] == kNumberColumns[0] + 2 &&
              kNumberColumns[3] == kNumberColumns[0] + 3 && kNumberColumns[4] == kNumberColumns[0] + 4);

// Reads one row's fields by column.
class Row {
 public:
  Row(const CsvRecord& record, const ColumnPositions& positions) : record_(record), positions_(positions) {}

  bool Has(std::size_t column) const { return positions_[column].has_value(); }
  // The field of a column the header names; empty where the row is short.
  std::string_view Field(std::size_t column) const {
    const std::optional<std::size_t> at = positions_[column];
    if (!at || *at >= record_.fields.size()) return {};
    return record_.fields[*at];
  }
  // The field as the text of an optional one: none where the header does
  // not name the column.
  void ReadOptional(std::size_t column, std::optional<std::string>& text) const {
    if (Has(column)) text.emplace(Field(column));
  }

 private:
  const CsvRecord& record_;
  const ColumnPositions& positions_;
};

// A number field of a row: its text, and its shape where it is a number.
struct NumberField {
  std::string_view text;
  std::optional<NumberShape> shape;
};

// A row's number fields, each read once for both the file's decimal mark
// and the row's amounts.
using RowNumbers = std::array<NumberField, std::size(kNumberColumns)>;

const NumberField& NumberOf(const RowNumbers& numbers, std::size_t column) {
  return numbers[column - kNumberColumns[0]];
}

RowNumbers NumbersOf(const Row& row) {
  const auto number = [&](std::size_t column) {
    const std::string_view text = row.Field(column);
    return NumberField{text, ShapeOf(text)};
  };
  static_assert(std::size(kNumberColumns) == 5);
  return {number(kNumberColumns[0]), number(kNumberColumns[1]), number(kNumberColumns[2]),
          number(kNumberColumns[3]), number(kNumberColumns[4])};
}

bool IsAmbiguous(const NumberField& number) { return number.shape && number.shape->ambiguous; }

// The decimal mark the file's numbers settle, row by row: unsettled while
// none does, or once some settle the point and others the comma.
class FileDecimalMark {
 public:
  void Add(const RowNumbers& numbers) {
    for (const NumberField& number : numbers) {
      if (!number.shape) continue;
      const std::optional<DecimalMark> mark = SettledMark(*number.shape);
      if (mark == DecimalMark::kPoint) point_ = true;
      if (mark == DecimalMark::kComma) comma_ = true;
    }
  }

  DecimalMark Mark() const {
    if (point_ == comma_) return DecimalMark::kUnsettled;
    return point_ ? DecimalMark::kPoint : DecimalMark::kComma;
  }

 private:
  bool point_ = false;
  bool comma_ = false;
};

// The fields past the header's last one that hold something.
int FieldsBeyondHeader(const CsvRecord& record, std::size_t headerFields) {
  int count = record.fieldsDropped;
  for (std::size_t at = headerFields; at < record.fields.size(); ++at) {
    if (!TrimBlanksAndTabs(record.fields[at]).empty()) ++count;
  }
  return count;
}

// An amount column's value; a refusal of the row when it is no number.
std::optional<double> Amount(std::size_t column, const RowNumbers& numbers, DecimalMark mark,
                             ClientDraft& draft) {
  const NumberField& field = NumberOf(numbers, column);
  if (!field.shape && TrimBlanksAndTabs(field.text).empty()) return std::nullopt;
  const CsvNumber number = field.shape ? AmountOf(*field.shape, mark) : NoNumber();
  if (!number.amount && !draft.refusal)
    draft.refusal =
        std::string(kCsvColumnNames[column]) + " \"" + std::string(field.text) + "\" " + number.fault;
  return number.amount;
}

// A rate version written as a whole number with decimals ("2.0", "2,00") is
// that digit; any other text goes on as it stands, for the rules to judge.
std::string RateVersion(const RowNumbers& numbers, DecimalMark mark, ClientDraft& draft) {
  const NumberField& field = NumberOf(numbers, column::kRateVersion);
  std::string text(field.text);
  if (!field.shape || field.shape->marks == 0) return text;
  const CsvNumber number = AmountOf(*field.shape, mark);
  if (number.amount && *number.amount >= 0 && *number.amount <= 9 &&
      *number.amount == static_cast<int>(*number.amount))
    return std::to_string(static_cast<int>(*number.amount));
  if (number.ambiguous && !draft.refusal)
    draft.refusal = std::string(kCsvColumnNames[column::kRateVersion]) + " \"" + text + "\" " + number.fault;
  return text;
}

// The texts of a row of the export's own layout, into a draft made where it
// is kept; its numbers are read apart (ReadNumbers), some only once the
// whole file has settled its decimal mark.
void ReadDraft(const CsvRecord& record, const ColumnPositions& positions, std::size_t headerFields, int rowNo,
               ClientDraft& draft) {
  const Row row(record, positions);
  draft.source = {SourcePosition::Kind::kRow, rowNo};
  if (record.quoteOpen) {
    draft.refusal = "a quoted field is not closed before the end of the file";
    return;
  }
  row.ReadOptional(column::kBillingName, draft.billingName);
  draft.nameLine = row.Field(column::kName);
  for (std::size_t i = 0; i < draft.addressLines.size(); ++i)
    draft.addressLines[i] = row.Field(column::kAddress1 + i);
  draft.reLine = row.Field(column::kReLine);
  row.ReadOptional(column::kSharesAddressOf, draft.sharesAddressOf);
  if (const int beyond = FieldsBeyondHeader(record, headerFields); beyond > 0) {
    draft.notices.push_back(std::to_string(beyond) + (beyond == 1 ? " field" : " fields") +
                            " beyond the header's columns left out");
  }
}

// The rate version and the amounts of a draft by the file's decimal mark;
// the first that is refused refuses the row.
void ReadNumbers(const RowNumbers& numbers, DecimalMark mark, ClientDraft& draft) {
  draft.rateVersion = RateVersion(numbers, mark, draft);
  draft.startBalance = Amount(column::kStartBalance, numbers, mark, draft);
  draft.charges = Amount(column::kCharges, numbers, mark, draft);
  draft.credits = Amount(column::kCredits, numbers, mark, draft);
}

// A value with \n, \r and \\ turned back into what they stand for; any
// other backslash is kept as it stands.
std::string WithoutBackslashEscapes(std::string_view field) {
  std::string value;
  value.reserve(field.size());
  for (std::size_t at = 0; at < field.size(); ++at) {
    const char c = field[at];
    const char next = at + 1 < field.size() ? field[at + 1] : '\0';
    if (c == '\\' && (next == 'n' || next == 'r' || next == '\\')) {
      value += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
      ++at;
    } else {
      value += c;
    }
  }
  return value;
}

// The values of one row of a service's CSV by role, its cells trimmed.
class ServiceRow {
 public:
  ServiceRow(const CsvRecord& record, const CsvLayout& layout,
             const std::vector<std::optional<std::size_t>>& positions)
      : record_(record), layout_(layout), positions_(positions) {}

  std::string Value(std::size_t column) const {
    const std::optional<std::size_t> at = positions_[column];
    if (!at || *at >= record_.fields.size()) return {};
    const std::string_view field = record_.fields[*at];
    if (layout_.backslashEscapes && field.find('\\') != std::string_view::npos)
      return std::string(TrimBlanksAndTabs(WithoutBackslashEscapes(field)));
    return std::string(TrimBlanksAndTabs(field));
  }

  // The first value of a role that is not empty.
  std::string First(ContactRole role) const {
    for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
      if (layout_.columns[i].role != role) continue;
      if (std::string value = Value(i); !value.empty()) return value;
    }
    return {};
  }

 private:
  const CsvRecord& record_;
  const CsvLayout& layout_;
  const std::vector<std::optional<std::size_t>>& positions_;
};

// The lines of a cell that may hold line breaks, trimmed, empty ones left out.
std::vector<std::string> CellLines(std::string_view cell) {
  std::vector<std::string> lines;
  while (!cell.empty()) {
    const std::size_t end = cell.find_first_of("\r\n");
    const std::string_view line = TrimBlanksAndTabs(cell.substr(0, end));
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    cell.remove_prefix(end + 1);
  }
  return lines;
}

std::string JoinedWords(std::initializer_list<std::string> words, std::string_view between = " ") {
  std::string joined;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    if (!joined.empty()) joined += between;
    joined += word;
  }
  return joined;
}

// The lines of one address of a row: the street lines, the extended
// address, the PO box, then town, region and postal code on one line, then
// the country; the whole-address cell only when its parts are all empty.
std::vector<std::string> AddressLinesOf(const ServiceRow& row, const CsvLayout& layout, int address) {
  std::vector<std::string> streets;
  std::string extended, poBox, town, region, postalCode, country, whole;
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    const LayoutColumn& column = layout.columns[i];
    if (column.address != address) continue;
    const std::string value = row.Value(i);
    switch (column.role) {
      case ContactRole::kStreet:
        for (std::string& line : CellLines(value)) streets.push_back(std::move(line));
        break;
      case ContactRole::kExtendedAddress:
        extended = value;
        break;
      case ContactRole::kPoBox:
        poBox = value;
        break;
      case ContactRole::kTown:
        town = value;
        break;
      case ContactRole::kRegion:
        region = value;
        break;
      case ContactRole::kPostalCode:
        postalCode = value;
        break;
      case ContactRole::kCountry:
        country = value;
        break;
      case ContactRole::kWholeAddress:
        whole = value;
        break;
      default:
        break;
    }
  }
  std::vector<std::string> lines = streets;
  for (const std::string& part : {extended, poBox, JoinedWords({town, region, postalCode}), country}) {
    if (!part.empty()) lines.push_back(part);
  }
  if (lines.empty()) return CellLines(whole);
  return lines;
}

int AddressCount(const CsvLayout& layout) {
  int count = 0;
  for (const LayoutColumn& column : layout.columns) {
    if (column.role >= ContactRole::kStreet && column.role <= ContactRole::kWholeAddress)
      count = std::max(count, column.address + 1);
  }
  return count;
}

// A cell of e-mail addresses or telephone numbers; Google's export puts
// several in one, set off by " ::: ".
std::vector<std::string> Several(std::string_view cell) {
  constexpr std::string_view kBetween = ":::";
  std::vector<std::string> values;
  for (;;) {
    const std::size_t end = cell.find(kBetween);
    const std::string_view value = TrimBlanksAndTabs(cell.substr(0, end));
    if (!value.empty()) values.emplace_back(value);
    if (end == std::string_view::npos) return values;
    cell.remove_prefix(end + kBetween.size());
  }
}

// A client from a row of a service's CSV: the name line from the display
// name, else the given and family names, else the company; the address lines
// from the first address the row gives, then each telephone number and
// e-mail address as a line "@" in the lines left over. The billing name is
// made from the name line.
ClientDraft ServiceDraftOf(const CsvRecord& record, const CsvLayout& layout,
                           const std::vector<std::optional<std::size_t>>& positions, std::size_t headerFields,
                           int rowNo) {
  const ServiceRow row(record, layout, positions);
  ClientDraft draft;
  draft.source = {SourcePosition::Kind::kRow, rowNo};
  if (record.quoteOpen) {
    draft.refusal = "a quoted field is not closed before the end of the file";
    return draft;
  }
  const std::string company = row.First(ContactRole::kCompany);
  draft.nameLine = row.First(ContactRole::kDisplayName);
  if (draft.nameLine.empty())
    draft.nameLine = JoinedWords({row.First(ContactRole::kGivenName), row.First(ContactRole::kMiddleName),
                                  row.First(ContactRole::kFamilyName)});
  if (draft.nameLine.empty()) {
    draft.nameLine = company;
  } else if (!company.empty()) {
    draft.notices.push_back("company \"" + company + "\" has no place beside the person's name: left out");
  }

  std::vector<std::pair<std::string, std::string>> lines;  // the line, the column it came from
  bool addressTaken = false;
  for (int address = 0; address < AddressCount(layout); ++address) {
    const std::vector<std::string> addressLines = AddressLinesOf(row, layout, address);
    if (addressLines.empty()) continue;
    if (addressTaken) {
      std::string joined;
      for (const std::string& line : addressLines) joined += (joined.empty() ? "" : ", ") + line;
      draft.notices.push_back("address " + std::to_string(address + 1) + " \"" + joined +
                              "\" has no place: only the first address is taken");
      continue;
    }
    addressTaken = true;
    for (const std::string& line : addressLines) lines.emplace_back(line, "address");
  }
  for (const ContactRole role : {ContactRole::kPhone, ContactRole::kEmail}) {
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
      if (layout.columns[i].role != role) continue;
      for (const std::string& value : Several(row.Value(i)))
        lines.emplace_back("@" + value, layout.columns[i].name);
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i < draft.addressLines.size()) {
      draft.addressLines[i] = lines[i].first;
      continue;
    }
    draft.notices.push_back(lines[i].second + " line \"" + lines[i].first +
                            "\": no room in the address lines, left out");
  }
  if (const int beyond = FieldsBeyondHeader(record, headerFields); beyond > 0) {
    draft.notices.push_back(std::to_string(beyond) + (beyond == 1 ? " field" : " fields") +
                            " beyond the header's columns left out");
  }
  return draft;
}

}  // namespace

std::optional<DecimalMark> SettledDecimalMark(std::string_view text) {
  const std::optional<NumberShape> shape = ShapeOf(text);
  if (!shape) return std::nullopt;
  return SettledMark(*shape);
}

CsvNumber CsvAmount(std::string_view text, DecimalMark fileMark) {
  const std::optional<NumberShape> shape = ShapeOf(text);
  if (!shape) return NoNumber();
  return AmountOf(*shape, fileMark);
}

ImportReading ReadCsvClients(std::string_view bytes, const StoredNameTest& isStored,
                             const ImportOptions& options) {
  ImportReading reading;
  std::optional<std::string> note;
  std::string converted;
  const std::string_view text = FileTextAsUtf8(bytes, options.encoding, note, converted);
  if (note) reading.notes.push_back(*note);
  const char separator = SeparatorOf(text);
  RecordReader reader(text, separator);
  CsvRecord header;
  if (!reader.Next(header)) {
    reading.failure = "the file is empty: it has no header row";
    return reading;
  }
  const auto [layout, knownCount] = LayoutOf(header);
  if (knownCount == 0) {
    reading.failure =
        "the header row names no column the import takes (a file without a header row, such as "
        "abook's CSV, has none)" +
        std::string(kWhatTheImportTakes);
    return reading;
  }
  std::vector<std::string> headerNotices;
  UnplacedColumns unplaced;
  ColumnPositions positions{};
  std::vector<std::optional<std::size_t>> servicePositions;
  if (layout == nullptr) {
    positions = ReadHeader(header, ColumnPositions{}, KnownColumn, headerNotices, unplaced);
    if (!positions[column::kBillingName] && !positions[column::kName]) {
      reading.failure = "the header row names neither a \"Billing Name\" nor a \"Name\" column" +
                        std::string(kWhatTheImportTakes);
      return reading;
    }
  } else {
    // A structured binding is no variable a lambda of clang 14 may capture.
    const CsvLayout& service = *layout;
    const auto known = [&](std::string_view name) { return LayoutColumnOf(service, name); };
    servicePositions = ReadHeader(header, std::vector<std::optional<std::size_t>>(layout->columns.size()),
                                  known, headerNotices, unplaced);
    const bool named =
        std::any_of(layout->columns.begin(), layout->columns.end(), [&](const LayoutColumn& column) {
          const std::size_t i = static_cast<std::size_t>(&column - service.columns.data());
          return column.role <= ContactRole::kCompany && servicePositions[i].has_value();
        });
    if (!named) {
      reading.failure = "the header row of this " + layout->service +
                        " CSV names no column of a name or a company" + std::string(kWhatTheImportTakes);
      return reading;
    }
    reading.notes.push_back("read as the CSV of " + layout->service);
  }

  const std::size_t headerFields = header.fields.size();
  UnplacedValues unplacedValues(unplaced);
  FileDecimalMark fileMark;
  const std::size_t rows = std::min(MostRows(text), static_cast<std::size_t>(kMostClientsRead));
  std::vector<ClientDraft> drafts;
  drafts.reserve(rows);
  // The drafts of the export's own layout whose numbers wait for the
  // decimal mark the whole file settles, with their numbers.
  std::vector<std::pair<std::size_t, RowNumbers>> waiting;
  CsvRecord record;
  int rowsRead = 0;
  for (int rowNo = 2; reader.Next(record); ++rowNo) {
    if (rowsRead == kMostClientsRead) {
      if (IsEmptyRow(record)) continue;
      if (reading.notRead++ == 0) reading.notes.push_back(NotReadNote({SourcePosition::Kind::kRow, rowNo}));
      continue;
    }
    ++rowsRead;
    unplacedValues.Add(record, rowNo);
    const RowNumbers numbers = layout == nullptr ? NumbersOf(Row(record, positions)) : RowNumbers();
    fileMark.Add(numbers);
    if (IsEmptyRow(record)) continue;
    if (layout == nullptr) {
      ClientDraft& draft = drafts.emplace_back();
      ReadDraft(record, positions, headerFields, rowNo, draft);
      if (!record.quoteOpen && std::any_of(numbers.begin(), numbers.end(), IsAmbiguous)) {
        waiting.emplace_back(drafts.size() - 1, numbers);
      } else if (!record.quoteOpen) {
        // No number of the row depends on the mark the file settles.
        ReadNumbers(numbers, DecimalMark::kUnsettled, draft);
      }
    } else {
      drafts.push_back(ServiceDraftOf(record, *layout, servicePositions, headerFields, rowNo));
    }
    if (record.cut) drafts.back().notices.push_back("a field longer than 64 KiB is cut there");
  }
  const DecimalMark mark = fileMark.Mark();
  for (const auto& [draft, numbers] : waiting) ReadNumbers(numbers, mark, drafts[draft]);

  constexpr SourcePosition kHeaderRow{SourcePosition::Kind::kRow, 1};
  for (std::string& notice : headerNotices) reading.reports.push_back({kHeaderRow, std::move(notice)});
  for (std::string& report : unplacedValues.Reports(header))
    reading.reports.push_back({kHeaderRow, std::move(report)});

  ImportRules(isStored).TakeAll(drafts, reading);
  return reading;
}

}  // namespace custaddr
