#include "text/text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "text/dos_error.h"

namespace custaddr {

namespace {

// Double precision shows at most 16 significant digits.
constexpr int kSignificantDigits = 16;
// Width of the fixed form (digits and point) before the exponent form takes over.
constexpr int kFixedPositions = 17;

// A non-negative value as 0.digits x 10^pointPosition; digits has no leading
// or trailing zeros and is empty for zero.
struct DecimalDigits {
  std::string digits;
  int pointPosition = 0;
};

DecimalDigits ToDecimalDigits(double magnitude) {
  // Eight damaged bytes of a record can decode to no number at all; they show
  // as 0, or as the largest number for an infinity, rather than as stray letters.
  if (std::isnan(magnitude) || magnitude == 0.0) return {};
  if (std::isinf(magnitude)) magnitude = DBL_MAX;
  // "d.ddddddddddddddde+XX", correctly rounded to 16 significant digits.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, magnitude);
  const std::string_view text(buffer);
  const auto exponentAt = text.find('e');
  DecimalDigits result;
  result.digits.push_back(text[0]);
  result.digits.append(text.substr(2, exponentAt - 2));
  result.pointPosition = std::atoi(buffer + exponentAt + 1) + 1;
  const auto last = result.digits.find_last_not_of('0');
  result.digits.erase(last + 1);
  return result;
}

std::string ExponentForm(const DecimalDigits& value) {
  std::string text(1, value.digits[0]);
  if (value.digits.size() > 1) text += "." + value.digits.substr(1);
  const int exponent = value.pointPosition - 1;
  text += exponent < 0 ? "E-" : "E+";
  const std::string exponentDigits = std::to_string(std::abs(exponent));
  if (exponentDigits.size() < 2) text += '0';
  return text + exponentDigits;
}

// The digits without sign, or nothing when they need the exponent form.
std::optional<std::string> FixedForm(const DecimalDigits& value) {
  const auto count = static_cast<int>(value.digits.size());
  const int point = value.pointPosition;
  if (point >= count) {
    if (point > kFixedPositions) return std::nullopt;
    return value.digits + std::string(static_cast<std::size_t>(point - count), '0');
  }
  if (point > 0) {
    const auto split = static_cast<std::size_t>(point);
    return value.digits.substr(0, split) + "." + value.digits.substr(split);
  }
  if (1 - point + count > kFixedPositions) return std::nullopt;
  return "." + std::string(static_cast<std::size_t>(-point), '0') + value.digits;
}

std::string_view::size_type SkipDigits(std::string_view text, std::string_view::size_type at) {
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// One number field of a format: "$$", "#", "," before the point, ".", "#" after it.
struct NumberField {
  std::size_t length = 0;
  int integerPositions = 0;
  int decimals = 0;
  bool hasPoint = false;
  bool hasComma = false;
  bool hasDollar = false;

  int Width() const { return integerPositions + (hasPoint ? 1 + decimals : 0); }
};

bool StartsField(std::string_view format, std::size_t at) {
  const std::string_view rest = format.substr(at);
  return rest.starts_with('#') || rest.starts_with(".#") || rest.starts_with("$$");
}

std::size_t FindField(std::string_view format, std::size_t from) {
  for (std::size_t at = from; at < format.size(); ++at) {
    if (StartsField(format, at)) return at;
  }
  return std::string_view::npos;
}

NumberField ParseField(std::string_view format, std::size_t start) {
  NumberField field;
  std::size_t at = start;
  if (format.substr(at).starts_with("$$")) {
    field.hasDollar = true;
    field.integerPositions = 2;
    at += 2;
  }
  for (; at < format.size() && (format[at] == '#' || format[at] == ','); ++at) {
    ++field.integerPositions;
    if (format[at] == ',') field.hasComma = true;
  }
  if (at < format.size() && format[at] == '.') {
    field.hasPoint = true;
    for (++at; at < format.size() && format[at] == '#'; ++at) ++field.decimals;
  }
  field.length = at - start;
  return field;
}

// Adds one unit in the last place of a digit string.
std::string IncrementDigits(std::string digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return digits;
    }
    *it = '0';
  }
  return "1" + digits;
}

// The magnitude times 10^decimals, rounded half away from zero, as digits.
// Rounding works on the 16 digits the value shows, so 1.005 rounds to 1.01.
std::string ScaledDigits(double magnitude, int decimals) {
  const DecimalDigits value = ToDecimalDigits(magnitude);
  const int keep = value.pointPosition + decimals;
  if (value.digits.empty() || keep < 0) return "0";
  std::string head = value.digits.substr(0, static_cast<std::size_t>(keep));
  head.resize(static_cast<std::size_t>(keep), '0');
  const bool roundUp = static_cast<std::size_t>(keep) < value.digits.size() && value.digits[keep] >= '5';
  if (roundUp) head = IncrementDigits(head);
  const auto firstDigit = head.find_first_not_of('0');
  return firstDigit == std::string::npos ? "0" : head.substr(firstDigit);
}

std::string GroupThousands(std::string_view digits) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string FormatField(const NumberField& field, double value) {
  std::string scaled = ScaledDigits(std::fabs(value), field.decimals);
  // A negative amount keeps its sign even when it rounds to zero.
  const bool negative = value < 0;
  const auto decimals = static_cast<std::size_t>(field.decimals);
  if (scaled.size() <= decimals) scaled.insert(0, decimals + 1 - scaled.size(), '0');
  const std::string integerDigits = scaled.substr(0, scaled.size() - decimals);

  std::string text = field.hasDollar ? "$" : "";
  if (negative) text += '-';
  text += field.hasComma ? GroupThousands(integerDigits) : integerDigits;
  if (field.hasPoint) text += "." + scaled.substr(scaled.size() - decimals);

  // The lone "0" of a value below 1 is written even where the field has no
  // integer position, without counting as an overflow.
  const std::size_t loneZero = integerDigits == "0" ? 1 : 0;
  const auto width = static_cast<std::size_t>(field.Width());
  if (text.size() - loneZero > width) return "%" + text;
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string NumberToText(double number) {
  const std::string sign = number < 0 ? "-" : " ";
  // Counters and record numbers, most of what is written, are whole numbers
  // well inside the 16 digits the fixed form shows.
  constexpr double kPlainWholeNumbers = 1e15;
  if (std::fabs(number) < kPlainWholeNumbers && number == std::trunc(number))
    return sign + std::to_string(static_cast<long long>(std::fabs(number)));
  const DecimalDigits value = ToDecimalDigits(std::fabs(number));
  if (value.digits.empty()) return " 0";
  const auto fixed = FixedForm(value);
  return sign + (fixed ? *fixed : ExponentForm(value));
}

double TextToNumber(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0.0;
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;

  const std::size_t integerEnd = SkipDigits(text, at);
  std::string normalised = "0" + std::string(text.substr(at, integerEnd - at));
  bool anyDigit = integerEnd > at;
  at = integerEnd;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fractionEnd = SkipDigits(text, at + 1);
    anyDigit = anyDigit || fractionEnd > at + 1;
    normalised += text.substr(at, fractionEnd - at);
    at = fractionEnd;
  }
  if (!anyDigit) return 0.0;

  bool exponentNegative = false;
  const bool hasExponentMark =
      at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd');
  if (hasExponentMark) {
    std::size_t digitsAt = at + 1;
    if (digitsAt < text.size() && (text[digitsAt] == '-' || text[digitsAt] == '+')) {
      exponentNegative = text[digitsAt] == '-';
      ++digitsAt;
    }
    const std::size_t exponentEnd = SkipDigits(text, digitsAt);
    if (exponentEnd > digitsAt) {
      normalised += exponentNegative ? "e-" : "e";
      normalised += text.substr(digitsAt, exponentEnd - digitsAt);
    }
  }

  double magnitude = 0.0;
  const auto result = std::from_chars(normalised.data(), normalised.data() + normalised.size(), magnitude);
  // As BASIC does after an overflow, go on with the largest number there is.
  if (result.ec == std::errc::result_out_of_range) magnitude = exponentNegative ? 0.0 : DBL_MAX;
  return negative ? -magnitude : magnitude;
}

std::string FormatUsing(std::string_view format, double value) {
  const std::size_t start = FindField(format, 0);
  if (start == std::string_view::npos)
    throw DosError(dos_error::kIllegalFunctionCall, "format without a field");
  const NumberField field = ParseField(format, start);
  const std::size_t after = start + field.length;
  // With one value, the output ends before a second field, as BASIC stops there.
  const std::size_t next = FindField(format, after);
  const std::size_t tailLength = next == std::string_view::npos ? format.size() - after : next - after;
  return std::string(format.substr(0, start)) + FormatField(field, value) +
         std::string(format.substr(after, tailLength));
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) character = UpperCaseLetter(character);
  return upper;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& character : lower) {
    if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
  }
  return lower;
}

std::string Repeat(int count, char character) {
  if (count < 0) throw DosError(dos_error::kIllegalFunctionCall, "negative repeat count");
  return std::string(static_cast<std::size_t>(count), character);
}

std::string Blanks(int count) { return Repeat(count, ' '); }

int RoundToInt(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(rounded);
}

std::string NormaliseInput(std::string_view answer) {
  std::string cleaned(answer);
  std::erase_if(cleaned, [](char c) { return static_cast<unsigned char>(c) < 33; });
  for (char& c : cleaned) c = UpperCaseLetter(c);
  return cleaned;
}

}  // namespace custaddr
