#include "timings.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace custaddr::bench {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintTimings(const char* what, const std::vector<double>& values, double scale, const char* unit) {
  std::printf("%-38s median %9.3f %s   min %9.3f   max %9.3f\n", what, Median(values) * scale, unit,
              *std::min_element(values.begin(), values.end()) * scale,
              *std::max_element(values.begin(), values.end()) * scale);
}

long long CallgrindTotal(const std::string& profile) {
  std::ifstream in(profile);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("totals:") || line.starts_with("summary:")) {
      return std::stoll(line.substr(line.find(':') + 1));
    }
  }
  throw std::runtime_error("callgrind wrote no totals in " + profile);
}

}  // namespace custaddr::bench
