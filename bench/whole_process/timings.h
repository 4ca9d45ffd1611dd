#pragma once

#include <vector>

namespace custaddr::bench {

double Median(std::vector<double> values);

// "what   median ...   min ...   max ..." with the values multiplied by scale.
void PrintTimings(const char* what, const std::vector<double>& values, double scale, const char* unit);

}  // namespace custaddr::bench
