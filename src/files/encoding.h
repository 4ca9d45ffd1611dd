#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace custaddr {

// Numbers inside records, least significant byte first, as the sibling programs read them.
std::string EncodeInt16(int value);      // 16-bit two's complement; the value is taken modulo 2^16
std::string EncodeDouble(double value);  // IEEE 754 binary64

// EncodeInt16's two bytes written at `at`, for a record built in place.
inline void EncodeInt16At(char* at, int value) {
  // Casting to unsigned first wraps modulo 2^16 as the sibling programs expect.
  const auto bits = static_cast<std::uint16_t>(static_cast<unsigned>(value));
  at[0] = static_cast<char>(bits & 0xFFU);
  at[1] = static_cast<char>(bits >> 8U);
}

// EncodeDouble's eight bytes written at `at`, for a record built in place.
inline void EncodeDoubleAt(char* at, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &bits, sizeof bits);
    return;
  }
  for (std::size_t i = 0; i < sizeof bits; ++i) at[i] = static_cast<char>((bits >> (8 * i)) & 0xFFU);
}

// Error 5 for a number field shorter than its number.
[[noreturn]] void ThrowNumberFieldTooShort();

// The first kWidth bytes of a field as one number, least significant first.
// Inline, as records are read a field at a time: with the width known it is
// one load where the machine keeps numbers in that order.
template <std::size_t kWidth>
std::uint64_t DecodeLittleEndian(std::string_view bytes) {
  static_assert(kWidth <= sizeof(std::uint64_t));
  if (bytes.size() < kWidth) ThrowNumberFieldTooShort();
  std::uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, bytes.data(), kWidth);
    return bits;
  }
  for (std::size_t i = 0; i < kWidth; ++i) {
    bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return bits;
}

// Needs at least 2 bytes, else error 5.
inline int DecodeInt16(std::string_view bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(DecodeLittleEndian<2>(bytes)));
}

// Needs at least 8 bytes, else error 5.
inline double DecodeDouble(std::string_view bytes) {
  return std::bit_cast<double>(DecodeLittleEndian<8>(bytes));
}

// Whether 8 bytes hold a finite binary64: not all its exponent bits are set.
// Needs at least 8 bytes, else error 5.
inline bool IsFiniteDouble(std::string_view bytes) {
  if (bytes.size() < 8) ThrowNumberFieldTooShort();
  // The sign and the 11 exponent bits fill the two bytes of the highest order.
  const auto high = static_cast<unsigned char>(bytes[7]);
  const auto next = static_cast<unsigned char>(bytes[6]);
  return (high & 0x7FU) != 0x7FU || (next & 0xF0U) != 0xF0U;
}

// Counters in headers are number text (NumberToText) holding record numbers
// and counts of records, so a sound one lies in the 16-bit range.
inline constexpr int kSmallestCounter = -32768;
inline constexpr int kLargestCounter = 32767;
// A counter read back (TextToNumber, rounded to a whole number). A damaged
// text such as "9E9" or "-1E999" reads as one beyond the range on its side:
// it is still seen as out of range, and a sum of a few counters cannot overflow.
int DecodeCounter(std::string_view text);
constexpr bool CounterInRange(int value) { return value >= kSmallestCounter && value <= kLargestCounter; }

}  // namespace custaddr
