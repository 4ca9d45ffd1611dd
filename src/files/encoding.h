#pragma once

#include <string>
#include <string_view>

namespace custaddr {

// Numbers inside records, least significant byte first, as the sibling programs read them.
std::string EncodeInt16(int value);           // 16-bit two's complement; the value is taken modulo 2^16
int DecodeInt16(std::string_view bytes);      // needs at least 2 bytes, else error 5
std::string EncodeDouble(double value);       // IEEE 754 binary64
double DecodeDouble(std::string_view bytes);  // needs at least 8 bytes, else error 5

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
