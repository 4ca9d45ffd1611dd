#include "tools/client_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <span>

#include "ageing/ageing_file.h"
#include "console/cp437.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "run/name_index.h"

namespace custaddr {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kVcardLineOctets = 75;

// The longest a key record's two texts and an address record's five take in
// the store, their length bytes included.
constexpr std::size_t kKeyTextsBytes = kReLineWidth + 1 + 2;
constexpr std::size_t kAddressTextsBytes = kAddressRecordLength + 5;

// Stores the fields without their trailing blanks; where the first lies.
std::uint32_t StoreTexts(std::string& texts, std::initializer_list<std::string_view> fields) {
  const auto at = static_cast<std::uint32_t>(texts.size());
  for (const std::string_view field : fields) {
    const std::string_view text = TrimTrailingBlanks(field);
    texts += static_cast<char>(text.size());
    texts.append(text);
  }
  return at;
}

// Reads the stored texts one after the other.
class StoredTexts {
 public:
  StoredTexts(std::string_view texts, std::uint32_t at) : rest_(texts.substr(at)) {}
  std::string_view Next() {
    const auto size = static_cast<unsigned char>(rest_.front());
    const std::string_view text = rest_.substr(1, size);
    rest_.remove_prefix(1 + size);
    return text;
  }

 private:
  std::string_view rest_;
};

bool IsDamaged(int addressRecordNo) {
  return addressRecordNo < kFirstAddressRecord || addressRecordNo > kLastAddressRecord;
}

// The key records from 2 to the header's topRecord, in record order; the
// removed and damaged ones only counted.
void ReadKeyRecords(const RecordSource& keyFile, ClientList& list) {
  RecordWalk walk(keyFile, kKeyRecordLength);
  const KeyHeaderFields header = ParseKeyHeader(walk.NextOrZeros());
  const long last = std::min<long>(header.topRecord, keyFile.RecordCount(kKeyRecordLength));
  if (last < 2) return;
  const auto records = static_cast<std::size_t>(last - 1);
  list.clients.reserve(records);
  list.texts.reserve(records * (kKeyTextsBytes + kAddressTextsBytes));
  while (walk.recordNo() < last) {
    const std::optional<std::string_view> record = walk.Next();
    if (!record) return;
    const std::string_view name = KeyField(*record, key_field::kBillingName);
    if (name == kRemovalMarker) {
      ++list.removed;
      continue;
    }
    const int addressRecordNo = KeyNumber(*record, key_field::kAddressRecordNo);
    if (IsDamaged(addressRecordNo)) {
      ++list.damaged;
      continue;
    }
    ExportedClient& client = list.clients.emplace_back();
    client.key = {std::string(name), walk.recordNo(), addressRecordNo,
                  KeyNumber(*record, key_field::kAgeingRecordNo)};
    client.keyTexts = StoreTexts(list.texts, {KeyField(*record, key_field::kReLine),
                                              KeyField(*record, key_field::kRateVersion)});
  }
}

// Name order by character code; names are unique, the record order breaks
// ties of damaged files.
void SortByName(std::vector<ExportedClient>& clients) {
  std::sort(clients.begin(), clients.end(), [](const ExportedClient& a, const ExportedClient& b) {
    const int order = a.key.billingName.compare(b.key.billingName);
    return order != 0 ? order < 0 : a.key.recordNo < b.key.recordNo;
  });
}

// The positions of the clients that `has` picks, ordered by the record
// number `of` gives and then by position.
template <typename Has, typename Of>
std::vector<int> PositionsBy(const std::vector<ExportedClient>& clients, Has has, Of of) {
  std::vector<int> positions;
  positions.reserve(clients.size());
  for (std::size_t i = 0; i < clients.size(); ++i) {
    if (has(clients[i])) positions.push_back(static_cast<int>(i));
  }
  std::sort(positions.begin(), positions.end(), [&clients, &of](int a, int b) {
    const int recordA = of(clients[static_cast<std::size_t>(a)]);
    const int recordB = of(clients[static_cast<std::size_t>(b)]);
    return recordA != recordB ? recordA < recordB : a < b;
  });
  return positions;
}

// Walks the file once along the clients at `positions` (in the order of the
// record numbers `of` gives them), handing each group of clients naming the
// same record to `take` with that record: zero bytes where the file ends
// before it, as the module's record reads give it.
template <typename Of, typename Take>
void WalkAlong(RecordWalk& walk, std::string_view zeros, const std::vector<int>& positions,
               const std::vector<ExportedClient>& clients, Of of, Take take) {
  const auto recordNoAt = [&](std::size_t i) { return of(clients[static_cast<std::size_t>(positions[i])]); };
  for (std::size_t i = 0; i < positions.size();) {
    const int recordNo = recordNoAt(i);
    std::size_t end = i + 1;
    while (end < positions.size() && recordNoAt(end) == recordNo) ++end;
    take(std::span(positions).subspan(i, end - i), walk.SkipTo(recordNo).value_or(zeros));
    i = end;
  }
}

constexpr auto AddressRecordNoOf = [](const ExportedClient& client) { return client.key.addressRecordNo; };
constexpr auto AgeingRecordNoOf = [](const ExportedClient& client) { return client.key.ageingRecordNo; };

// Every client's address texts, stored once per address record; the clients
// after the first in name order using one are marked as sharing it.
void ReadAddresses(const RecordSource& addressFile, ClientList& list) {
  std::vector<ExportedClient>& clients = list.clients;
  const std::vector<int> byAddress =
      PositionsBy(clients, [](const ExportedClient&) { return true; }, AddressRecordNoOf);
  const std::string zeros(kAddressRecordLength, '\0');
  RecordWalk walk(addressFile, kAddressRecordLength);
  WalkAlong(walk, zeros, byAddress, clients, AddressRecordNoOf,
            [&](std::span<const int> users, std::string_view record) {
              const std::uint32_t texts = StoreTexts(
                  list.texts,
                  {AddressField(record, address_field::kName), AddressField(record, address_field::kAddress1),
                   AddressField(record, address_field::kAddress2), AddressField(record, address_field::kAddress3),
                   AddressField(record, address_field::kAddress4)});
              for (const int position : users) {
                ExportedClient& client = clients[static_cast<std::size_t>(position)];
                client.addressTexts = texts;
                if (position != users.front()) client.sharesAddressOf = users.front();
              }
            });
}

// The figures the look-up would show: none while the ageing file is missing
// or its header is not set up, since its next opening clears them; none for a
// client without an ageing record (below 3).
void ReadAmounts(const RecordSource& ageingFile, std::vector<ExportedClient>& clients) {
  RecordWalk walk(ageingFile, kAgeingRecordLength);
  const AgeingHeaderFields header = ParseAgeingHeader(walk.NextOrZeros());
  if (header.lastUsedRecord < kFirstClientAgeingRecord) return;
  const std::vector<int> byAgeing = PositionsBy(
      clients, [](const ExportedClient& client) { return client.key.ageingRecordNo >= kFirstClientAgeingRecord; },
      AgeingRecordNoOf);
  const std::string zeros(kAgeingRecordLength, '\0');
  WalkAlong(walk, zeros, byAgeing, clients, AgeingRecordNoOf,
            [&](std::span<const int> holders, std::string_view record) {
              const PeriodAmounts amounts = ClientAmounts(record, header.currentPeriod);
              for (const int position : holders) clients[static_cast<std::size_t>(position)].amounts = amounts;
            });
}

}  // namespace

ClientTexts ClientList::TextsOf(const ExportedClient& client) const {
  ClientTexts result;
  StoredTexts key(texts, client.keyTexts);
  result.reLine = key.Next();
  result.rateVersion = key.Next();
  StoredTexts address(texts, client.addressTexts);
  result.name = address.Next();
  for (std::string_view& line : result.lines) line = address.Next();
  return result;
}

ClientList CollectClients(const ClientFileSources& files) {
  ClientList list;
  ReadKeyRecords(files.key, list);
  SortByName(list.clients);
  ReadAddresses(files.address, list);
  if (files.ageing) ReadAmounts(*files.ageing, list.clients);
  return list;
}

ClientList CollectClients(const ClientFileBytes& files) { return CollectClients(files.Sources()); }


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

// The bytes that stand for themselves in a field: printable ASCII other
// than the separators the format escapes.
constexpr std::array<bool, 256> PlainBytes(std::string_view separators) {
  std::array<bool, 256> plain{};
  for (std::size_t byte = ' '; byte < 127; ++byte) plain[byte] = separators.find(static_cast<char>(byte)) == std::string_view::npos;
  return plain;
}
constexpr std::array<bool, 256> kPlainInCsv = PlainBytes(",\"");
constexpr std::array<bool, 256> kPlainInVcard = PlainBytes("\\,;");

bool AllPlain(std::string_view text, const std::array<bool, 256>& plain) {
  return std::all_of(text.begin(), text.end(), [&plain](char c) { return plain[static_cast<unsigned char>(c)]; });
}

// Appends a stored text as a field. A text of plain ASCII goes in as it is;
// any other is converted in place, and only one that needs quotes then is
// taken out again to be quoted.
void AppendStoredCsvField(std::string& csv, std::string_view cp437) {
  if (AllPlain(cp437, kPlainInCsv)) {
    csv.append(cp437);
    return;
  }
  const std::size_t start = csv.size();
  AppendCp437AsUtf8(csv, cp437);
  if (!NeedsQuotes(std::string_view(csv).substr(start))) return;
  const std::string utf8 = csv.substr(start);
  csv.resize(start);
  AppendCsvField(csv, utf8);
}

void AppendPlainDecimal(std::string& out, double amount) {
  if (!std::isfinite(amount)) return;
  // Most clients owe nothing; a negative zero is no debt either.
  if (amount == 0) {
    out += "0.00";
    return;
  }
  std::array<char, 400> text;  // NOLINT(cppcoreguidelines-pro-type-member-init): to_chars fills it
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), amount, std::chars_format::fixed, 2);
  const std::string_view decimal(text.data(), static_cast<std::size_t>(result.ptr - text.data()));
  // A negative amount that rounds to nothing is no debt.
  out.append(decimal == "-0.00" ? "0.00" : decimal);
}

// The most a stored byte becomes: three octets of UTF-8, or an ASCII
// character doubled or escaped.
constexpr std::size_t kOctetsPerStoredByte = 3;
// A row's commas, quotes, line end and four amounts of common size.
constexpr std::size_t kCsvRowOverhead = 96;
// A card's fixed lines and labels; a line break for every 74 octets folded.
constexpr std::size_t kVcardOverhead = 160;

std::size_t StoredBytes(const ClientList& list, const ExportedClient& client) {
  const ClientTexts texts = list.TextsOf(client);
  std::size_t bytes = client.key.billingName.size() * 2 + texts.name.size() + texts.reLine.size() +
                      texts.rateVersion.size();
  for (const std::string_view line : texts.lines) bytes += line.size();
  return bytes;
}

}  // namespace

std::string CsvField(std::string_view utf8) {
  std::string field;
  AppendCsvField(field, utf8);
  return field;
}

std::string PlainDecimal(double amount) {
  std::string decimal;
  AppendPlainDecimal(decimal, amount);
  return decimal;
}

std::string ExportCsv(const ClientList& list) {
  constexpr std::string_view kHeader =
      "Billing Name,Name,Address 1,Address 2,Address 3,Address 4,RE Line,Rate Version,"
      "Start Balance,Charges,Credits,Total Due,Shares Address Of\r\n";
  std::size_t size = kHeader.size();
  for (const ExportedClient& client : list.clients) {
    size += StoredBytes(list, client) * kOctetsPerStoredByte + kCsvRowOverhead;
  }
  std::string csv;
  csv.reserve(size);
  csv += kHeader;
  for (const ExportedClient& client : list.clients) {
    const ClientTexts texts = list.TextsOf(client);
    AppendStoredCsvField(csv, TrimTrailingBlanks(client.key.billingName));
    for (const std::string_view text : {texts.name, texts.lines[0], texts.lines[1], texts.lines[2],
                                        texts.lines[3], texts.reLine, texts.rateVersion}) {
      csv += ',';
      AppendStoredCsvField(csv, text);
    }
    for (const double amount : {client.amounts.startBalance, client.amounts.charges, client.amounts.credits,
                                client.amounts.totalDue}) {
      csv += ',';
      AppendPlainDecimal(csv, amount);
    }
    csv += ',';
    if (client.sharesAddressOf >= 0) {
      const ExportedClient& first = list.clients[static_cast<std::size_t>(client.sharesAddressOf)];
      AppendStoredCsvField(csv, TrimTrailingBlanks(first.key.billingName));
    }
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

bool IsNoteLine(std::string_view line) { return line.starts_with('@'); }

bool IsPlainAscii(unsigned char c) { return c >= ' ' && c < 127; }

// One content line of a card written straight into the cards, folded as it
// goes: a line break and a blank go in before a character that would take
// the line past 75 octets, so no UTF-8 sequence is cut.
class ContentLine {
 public:
  explicit ContentLine(std::string& out) : out_(out) {}

  void End() { out_ += kCrLf; }

  // Text of the line's own syntax: names, separators, an escaped line break.
  ContentLine& Syntax(std::string_view ascii) {
    if (Fits(ascii.size())) {
      Append(ascii);
      return *this;
    }
    for (std::size_t i = 0; i < ascii.size(); ++i) Character(ascii.substr(i, 1));
    return *this;
  }

  // A stored text as an escaped text value.
  ContentLine& Text(std::string_view cp437) {
    if (Fits(cp437.size()) && AllPlain(cp437, kPlainInVcard)) {
      Append(cp437);
      return *this;
    }
    for (const char& c : cp437) {
      const auto byte = static_cast<unsigned char>(c);
      Escaped(IsPlainAscii(byte) ? std::string_view(&c, 1) : Utf8OfCp437Byte(byte));
    }
    return *this;
  }

 private:
  bool Fits(std::size_t octets) const { return column_ + octets <= kVcardLineOctets; }

  void Append(std::string_view octets) {
    out_.append(octets);
    column_ += octets.size();
  }

  void Character(std::string_view utf8) {
    if (!Fits(utf8.size())) {
      out_ += kCrLf;
      out_ += ' ';
      column_ = 1;
    }
    Append(utf8);
  }

  // One character of a text value, escaped as VcardText does.
  void Escaped(std::string_view utf8) {
    if (utf8.size() != 1) {
      Character(utf8);
      return;
    }
    const char c = utf8.front();
    if (c == '\\' || c == ',' || c == ';') {
      Character("\\");
      Character(utf8);
    } else if (c == '\n') {
      Character("\\");
      Character("n");
    } else if (c != '\r') {
      Character(utf8);
    }
  }

  std::string& out_;
  std::size_t column_ = 0;
};

void AppendVcard(std::string& cards, const ClientList& list, const ExportedClient& client,
                 std::string_view billingCodeName) {
  const ClientTexts texts = list.TextsOf(client);
  const std::string_view billingName = TrimTrailingBlanks(client.key.billingName);
  const bool nameIsNote = IsNoteLine(texts.name);
  const std::string_view formattedName = nameIsNote || texts.name.empty() ? billingName : texts.name;

  cards += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  ContentLine(cards).Syntax("UID;VALUE=text:").Text(billingCodeName).Syntax("/").Text(billingName).End();
  ContentLine(cards).Syntax("FN:").Text(formattedName).End();
  const auto street = [](std::string_view line) { return !line.empty() && !IsNoteLine(line); };
  if (std::any_of(texts.lines.begin(), texts.lines.end(), street)) {
    ContentLine adr(cards);
    adr.Syntax("ADR:;;");
    bool first = true;
    for (const std::string_view line : texts.lines) {
      if (!street(line)) continue;
      if (!first) adr.Syntax("\\n");
      adr.Text(line);
      first = false;
    }
    adr.Syntax(";;;;").End();
  }
  ContentLine(cards).Syntax("NOTE:").Text("Billing name: ").Text(billingName).End();
  if (nameIsNote) ContentLine(cards).Syntax("NOTE:").Text(texts.name).End();
  for (const std::string_view line : texts.lines) {
    if (IsNoteLine(line)) ContentLine(cards).Syntax("NOTE:").Text(line).End();
  }
  cards += "END:VCARD\r\n";
}

}  // namespace

std::string ExportVcards(const ClientList& list, std::string_view billingCodeName) {
  std::size_t size = 0;
  for (const ExportedClient& client : list.clients) {
    size += (StoredBytes(list, client) + billingCodeName.size()) * kOctetsPerStoredByte + kVcardOverhead;
  }
  std::string cards;
  cards.reserve(size);
  for (const ExportedClient& client : list.clients) AppendVcard(cards, list, client, billingCodeName);
  return cards;
}

}  // namespace custaddr
