#pragma once

#include <string>
#include <string_view>

namespace custaddr {

// The text form of a number: a leading blank (or "-"), no decimal point for
// whole numbers, at most 16 significant digits, exponent form when too long.
std::string NumberToText(double number);
// Reads blanks, sign, digits, point, exponent; stops at the first misfit; 0 when no digit.
double TextToNumber(std::string_view text);
// Formats amounts into the number fields of `format` ("$$####,.##" and the like).
std::string FormatUsing(std::string_view format, double value);
std::string UpperCase(std::string_view text);
// Upper-cases "a".."z" and drops every character below code 33 (blanks and
// control characters, Enter included); everything else is kept.
std::string NormaliseInput(std::string_view answer);
// n copies of a character; a negative count is refused with error 5.
std::string Repeat(int count, char character);
std::string Blanks(int count);
// Rounds half away from zero to a whole number, as the number texts are read.
int RoundToInt(double value);

}  // namespace custaddr
