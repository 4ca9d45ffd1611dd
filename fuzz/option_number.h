#pragma once

// The numbers the fuzz loops take on their command lines: the whole word as
// a number, or a message that names the option, so that "--runs 5x" never
// runs five inputs and "--runs abc" is not an uncaught exception.

#include <stdexcept>
#include <string>

namespace custaddr::fuzz {

template <typename Number>
Number NumberOf(const std::string& option, const std::string& text,
                Number (*convert)(const std::string&, std::size_t*)) {
  std::size_t used = 0;
  try {
    const Number number = convert(text, &used);
    if (used == text.size()) return number;
  } catch (const std::logic_error&) {
  }
  throw std::runtime_error(option + " takes a number, not '" + text + "'");
}

inline double Seconds(const std::string& text, std::size_t* used) { return std::stod(text, used); }
inline long Runs(const std::string& text, std::size_t* used) { return std::stol(text, used); }
inline unsigned long long Seed(const std::string& text, std::size_t* used) { return std::stoull(text, used); }

}  // namespace custaddr::fuzz
