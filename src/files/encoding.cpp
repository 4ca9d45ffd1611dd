#include "files/encoding.h"

#include <bit>
#include <cstdint>

#include "text/dos_error.h"
#include "text/text.h"

namespace custaddr {

namespace {

constexpr std::size_t kInt16Width = 2;
constexpr std::size_t kDoubleWidth = 8;

}  // namespace

void ThrowNumberFieldTooShort() { throw DosError(dos_error::kIllegalFunctionCall, "number field too short"); }

std::string EncodeInt16(int value) {
  std::string bytes(kInt16Width, '\0');
  EncodeInt16At(bytes.data(), value);
  return bytes;
}

std::string EncodeDouble(double value) {
  std::string bytes(kDoubleWidth, '\0');
  EncodeDoubleAt(bytes.data(), value);
  return bytes;
}

int DecodeCounter(std::string_view text) {
  const double value = TextToNumber(text);
  if (value < kSmallestCounter) return kSmallestCounter - 1;
  if (value > kLargestCounter) return kLargestCounter + 1;
  return RoundToInt(value);
}

}  // namespace custaddr
