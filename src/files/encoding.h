#pragma once

#include <string>
#include <string_view>

namespace custaddr {

// Numbers inside records, least significant byte first, as the sibling programs read them.
std::string EncodeInt16(int value);           // 16-bit two's complement; the value is taken modulo 2^16
int DecodeInt16(std::string_view bytes);      // needs at least 2 bytes, else error 5
std::string EncodeDouble(double value);       // IEEE 754 binary64
double DecodeDouble(std::string_view bytes);  // needs at least 8 bytes, else error 5

}  // namespace custaddr
