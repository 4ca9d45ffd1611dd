#pragma once

#include <string>
#include <vector>

namespace custaddr::bench {

double Median(std::vector<double> values);

// "what   median ...   min ...   max ..." with the values multiplied by scale.
void PrintTimings(const char* what, const std::vector<double>& values, double scale, const char* unit);

// The instructions a callgrind profile counts in all (its "totals:" or
// "summary:" line); throws when the profile holds neither.
long long CallgrindTotal(const std::string& profile);

}  // namespace custaddr::bench
