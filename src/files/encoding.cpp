#include "files/encoding.h"

#include <bit>
#include <cstdint>

#include "text/dos_error.h"
#include "text/text.h"

namespace custaddr {

namespace {

constexpr std::size_t kInt16Width = 2;
constexpr std::size_t kDoubleWidth = 8;

std::string EncodeLittleEndian(std::uint64_t bits, std::size_t width) {
  std::string bytes(width, '\0');
  for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

}  // namespace

void ThrowNumberFieldTooShort() { throw DosError(dos_error::kIllegalFunctionCall, "number field too short"); }

std::string EncodeInt16(int value) {
  std::string bytes(kInt16Width, '\0');
  EncodeInt16At(bytes.data(), value);
  return bytes;
}

std::string EncodeDouble(double value) {
  return EncodeLittleEndian(std::bit_cast<std::uint64_t>(value), kDoubleWidth);
}

int DecodeCounter(std::string_view text) {
  const double value = TextToNumber(text);
  if (value < kSmallestCounter) return kSmallestCounter - 1;
  if (value > kLargestCounter) return kLargestCounter + 1;
  return RoundToInt(value);
}

}  // namespace custaddr
