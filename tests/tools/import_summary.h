#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/import_client.h"

namespace custaddr::test {

// What a test expects of a reading: each client as one line of the fields it
// has ("SMITH | name: John Smith | 1: 1 Main St | rate: 0 | start: 12.50",
// the billing name without its padding first, the address lines by number,
// the rate version always, amounts with two places), and the report lines.
struct ExpectedReading {
  std::vector<std::string> clients;
  std::vector<std::string> reports;
  int refused = 0;
};

inline std::string TrimmedName(std::string_view padded) {
  return std::string(padded.substr(0, padded.find_last_not_of(' ') + 1));
}

inline std::string AmountText(const std::optional<double>& amount) {
  if (!amount) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", *amount);
  return text;
}

inline std::string Summary(const ImportedClient& client) {
  std::string line = TrimmedName(client.billingName);
  const auto add = [&](std::string_view label, const std::string& text) {
    if (!text.empty()) line += " | " + std::string(label) + ": " + text;
  };
  add("name", client.nameLine);
  for (std::size_t i = 0; i < client.addressLines.size(); ++i)
    add(std::to_string(i + 1), client.addressLines[i]);
  add("re", client.reLine);
  add("rate", client.rateVersion);
  add("start", AmountText(client.startBalance));
  add("charges", AmountText(client.charges));
  add("credits", AmountText(client.credits));
  add("shares", client.sharesAddressOf ? TrimmedName(*client.sharesAddressOf) : std::string());
  return line;
}

inline std::vector<std::string> Summaries(const ImportReading& reading) {
  std::vector<std::string> lines;
  for (const ImportedClient& client : reading.clients) lines.push_back(Summary(client));
  return lines;
}

inline std::vector<std::string> ReportLines(const ImportReading& reading) {
  std::vector<std::string> lines;
  for (const ImportReport& report : reading.reports) lines.push_back(report.Line());
  return lines;
}

}  // namespace custaddr::test
