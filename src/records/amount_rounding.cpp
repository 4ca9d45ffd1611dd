#include "records/amount_rounding.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "text/text.h"

namespace custaddr {

namespace {

constexpr double kSmallAmountLimit = 320.0;

// Halfway goes to the even neighbour, whatever the floating-point rounding mode.
template <typename Real>
Real RoundHalfToEven(Real value) {
  const Real lower = std::floor(value);
  const Real fraction = value - lower;
  if (fraction > Real(0.5)) return lower + 1;
  if (fraction < Real(0.5)) return lower;
  return std::fmod(lower, Real(2)) == 0 ? lower : lower + 1;
}

// Up to 320 the hundredfold amount fits the 16-bit integer it was held in.
double RoundSmallAmount(double amount) {
  const auto cents = static_cast<std::int16_t>(RoundHalfToEven(amount * 100.0));
  return cents / 100.0;
}

// The two decimals from the first three of the text form; 100 carries into the whole amount.
double RoundByText(double amount) {
  const std::string text = NumberToText(amount);
  const std::size_t point = text.find('.');
  // Without decimals there is nothing to round; the exponent form (magnitudes
  // of 10^16 and more, whose doubles hold no cents) is left as it is too.
  if (point == std::string::npos || text.find('E') != std::string::npos) return amount;

  const float hundredfold = static_cast<float>(TextToNumber(text.substr(point, 4)) * 100.0);
  const int cents = static_cast<int>(RoundHalfToEven(hundredfold));
  const std::string centsText = NumberToText(cents);
  const bool carry = cents >= 100;
  std::string decimals;
  if (carry) {
    decimals = "00";
  } else if (cents < 10) {
    decimals = "0" + centsText.substr(centsText.size() - 1);
  } else {
    decimals = centsText.substr(centsText.size() - 2);
  }

  const double rounded = TextToNumber(text.substr(0, point) + "." + decimals);
  if (!carry) return rounded;
  if (rounded > 0) return rounded + 1;
  if (rounded < 0) return rounded - 1;
  return rounded;
}

}  // namespace

double RoundAmount(double amount) {
  if (amount >= -kSmallAmountLimit && amount <= kSmallAmountLimit) return RoundSmallAmount(amount);
  return RoundByText(amount);
}

double HeldCredits(double credits) { return credits > 0 ? -credits : credits; }

}  // namespace custaddr
