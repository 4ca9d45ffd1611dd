#include "tools/client_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "ageing/ageing_file.h"
#include "console/cp437.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "run/name_index.h"

namespace custaddr {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kVcardLineOctets = 75;

// The figures the look-up would show: none while the ageing file is missing
// or its header is not set up, since its next opening clears them.
struct AgeingView {
  std::string_view file;
  int currentPeriod = 1;
  bool usable = false;
};

AgeingView ViewAgeing(const ClientFileBytes& files) {
  if (!files.ageing) return {};
  const AgeingHeaderFields header = ParseAgeingHeader(RecordOf(*files.ageing, kAgeingRecordLength, 1));
  if (header.lastUsedRecord < kFirstClientAgeingRecord) return {};
  return {*files.ageing, header.currentPeriod, true};
}

bool IsDamaged(const KeyRecordFields& key) {
  return key.addressRecordNo < kFirstAddressRecord || key.addressRecordNo > kLastAddressRecord;
}

// Name order by character code; names are unique, the record order breaks ties
// of damaged files. The clients are moved once, not at every comparison.
void SortByName(std::vector<ExportedClient>& clients) {
  std::vector<std::size_t> order(clients.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&clients](std::size_t a, std::size_t b) {
    return clients[a].key.billingName < clients[b].key.billingName;
  });
  std::vector<ExportedClient> sorted;
  sorted.reserve(clients.size());
  for (const std::size_t i : order) sorted.push_back(std::move(clients[i]));
  clients = std::move(sorted);
}

void MarkSharedAddresses(std::vector<ExportedClient>& clients) {
  std::unordered_map<int, std::string> firstUser;
  firstUser.reserve(clients.size());
  for (ExportedClient& client : clients) {
    const auto [it, inserted] = firstUser.emplace(client.key.addressRecordNo, client.key.billingName);
    if (!inserted) client.sharesAddressOf = it->second;
  }
}

std::string Utf8Field(std::string_view stored) { return Cp437ToUtf8(TrimTrailingBlanks(stored)); }

bool IsNoteLine(std::string_view line) { return line.starts_with('@'); }

}  // namespace

ClientList CollectClients(const ClientFileBytes& files) {
  ClientList list;
  const KeyHeaderFields header = ParseKeyHeader(RecordOf(files.key, kKeyRecordLength, 1));
  const long last = std::min<long>(header.topRecord, RecordCountOf(files.key, kKeyRecordLength));
  const AgeingView ageing = ViewAgeing(files);
  for (long recordNo = 2; recordNo <= last; ++recordNo) {
    const KeyRecordFields key = ParseKeyRecord(RecordOf(files.key, kKeyRecordLength, recordNo));
    if (key.billingName == kRemovalMarker) {
      ++list.removed;
      continue;
    }
    if (IsDamaged(key)) {
      ++list.damaged;
      continue;
    }
    ExportedClient client;
    client.key = key;
    client.address = ParseAddressRecord(RecordOf(files.address, kAddressRecordLength, key.addressRecordNo));
    if (ageing.usable)
      client.amounts = ReadClientAmounts(ageing.file, key.ageingRecordNo, ageing.currentPeriod);
    list.clients.push_back(std::move(client));
  }
  SortByName(list.clients);
  MarkSharedAddresses(list.clients);
  return list;
}

namespace {

bool NeedsQuotes(std::string_view utf8) {
  return std::any_of(utf8.begin(), utf8.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

// Appends one field, quoted when it holds a comma, a double quote or a line break.
void AppendCsvField(std::string& csv, std::string_view utf8) {
  if (!NeedsQuotes(utf8)) {
    csv.append(utf8);
    return;
  }
  csv += '"';
  for (const char c : utf8) {
    if (c == '"') csv += '"';
    csv += c;
  }
  csv += '"';
}

}  // namespace

std::string CsvField(std::string_view utf8) {
  std::string field;
  AppendCsvField(field, utf8);
  return field;
}

std::string PlainDecimal(double amount) {
  if (!std::isfinite(amount)) return {};
  std::array<char, 400> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), amount, std::chars_format::fixed, 2);
  const std::string_view decimal(text.data(), static_cast<std::size_t>(result.ptr - text.data()));
  // A negative amount that rounds to nothing is no debt.
  if (decimal == "-0.00") return "0.00";
  return std::string(decimal);
}

std::string ExportCsv(const ClientList& list) {
  std::string csv =
      "Billing Name,Name,Address 1,Address 2,Address 3,Address 4,RE Line,Rate Version,"
      "Start Balance,Charges,Credits,Total Due,Shares Address Of";
  csv += kCrLf;
  // Room for a typical client, so the text grows a few times, not at every line.
  constexpr std::size_t kTypicalLine = 256;
  csv.reserve(csv.size() + list.clients.size() * kTypicalLine);
  for (const ExportedClient& client : list.clients) {
    AppendCsvField(csv, Utf8Field(client.key.billingName));
    const auto stored = [&csv](std::string_view field) {
      csv += ',';
      AppendCsvField(csv, Utf8Field(field));
    };
    stored(client.address.name);
    for (const std::string& line : client.address.lines) stored(line);
    stored(client.key.reLine);
    stored(client.key.rateVersion);
    for (const double amount : {client.amounts.startBalance, client.amounts.charges, client.amounts.credits,
                                client.amounts.totalDue}) {
      csv += ',';
      csv += PlainDecimal(amount);
    }
    stored(client.sharesAddressOf);
    csv += kCrLf;
  }
  return csv;
}

std::string VcardText(std::string_view utf8) {
  std::string escaped;
  for (const char c : utf8) {
    if (c == '\\' || c == ',' || c == ';') {
      escaped += '\\';
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c != '\r') {
      escaped += c;
    }
  }
  return escaped;
}

namespace {

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }

// Folds a content line into lines of at most 75 octets, never inside a UTF-8
// sequence; each continuation starts with a blank.
void AppendFolded(std::string& out, std::string_view line) {
  std::size_t room = kVcardLineOctets;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && IsUtf8Continuation(line[cut])) --cut;
    out.append(line.substr(0, cut));
    out += kCrLf;
    out += ' ';
    line.remove_prefix(cut);
    room = kVcardLineOctets - 1;
  }
  out.append(line);
  out += kCrLf;
}

std::string VcardOf(const ExportedClient& client, std::string_view billingCodeName) {
  const std::string billingName = Utf8Field(client.key.billingName);
  std::vector<std::string> notes = {"Billing name: " + billingName};
  const std::string nameLine = Utf8Field(client.address.name);
  std::string formattedName = billingName;
  if (IsNoteLine(nameLine)) {
    notes.push_back(nameLine);
  } else if (!nameLine.empty()) {
    formattedName = nameLine;
  }
  std::string street;
  for (const std::string& stored : client.address.lines) {
    const std::string line = Utf8Field(stored);
    if (line.empty()) continue;
    if (IsNoteLine(line)) {
      notes.push_back(line);
      continue;
    }
    if (!street.empty()) street += "\\n";
    street += VcardText(line);
  }

  std::string card;
  AppendFolded(card, "BEGIN:VCARD");
  AppendFolded(card, "VERSION:4.0");
  AppendFolded(card, "UID;VALUE=text:" + VcardText(Cp437ToUtf8(billingCodeName) + "/" + billingName));
  AppendFolded(card, "FN:" + VcardText(formattedName));
  if (!street.empty()) AppendFolded(card, "ADR:;;" + street + ";;;;");
  for (const std::string& note : notes) AppendFolded(card, "NOTE:" + VcardText(note));
  AppendFolded(card, "END:VCARD");
  return card;
}

}  // namespace

std::string ExportVcards(const ClientList& list, std::string_view billingCodeName) {
  // Room for a typical card, so the text grows a few times, not at every card.
  constexpr std::size_t kTypicalCard = 192;
  std::string cards;
  cards.reserve(list.clients.size() * kTypicalCard);
  for (const ExportedClient& client : list.clients) cards += VcardOf(client, billingCodeName);
  return cards;
}

}  // namespace custaddr
