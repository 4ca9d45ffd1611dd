#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/import_client.h"

namespace custaddr::test {

// What a test expects of a reading: each client as one line of its fields
// ("BILLING|name|line 1|line 2|line 3|line 4|RE line|rate|start|charges|credits|shares",
// the billing names without their padding, amounts with two places, "-" for
// none), and the report lines.
struct ExpectedReading {
  std::vector<std::string> clients;
  std::vector<std::string> reports;
  int refused = 0;
};

inline std::string TrimmedName(std::string_view padded) {
  return std::string(padded.substr(0, padded.find_last_not_of(' ') + 1));
}

inline std::string AmountText(const std::optional<double>& amount) {
  if (!amount) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", *amount);
  return text;
}

inline std::string Summary(const ImportedClient& client) {
  std::string line = TrimmedName(client.billingName) + "|" + client.nameLine;
  for (const std::string& address : client.addressLines) line += "|" + address;
  line += "|" + client.reLine + "|" + client.rateVersion;
  for (const auto& amount : {client.startBalance, client.charges, client.credits})
    line += "|" + AmountText(amount);
  line += "|" + (client.sharesAddressOf ? TrimmedName(*client.sharesAddressOf) : std::string());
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
