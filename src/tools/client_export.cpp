#include "tools/client_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <span>

#include "ageing/ageing_compaction.h"
#include "ageing/ageing_file.h"
#include "console/cp437.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/name_index.h"

namespace custaddr {

namespace {

constexpr std::size_t kVcardLineOctets = 75;

// The longest a key record's two texts and an address record's five take in
// the store, their length bytes included.
constexpr std::size_t kKeyTextsBytes =
    FieldWidth(kKeyLayout, key_field::kReLine) + FieldWidth(kKeyLayout, key_field::kRateVersion) + 2;
constexpr std::size_t kAddressTextsBytes = kAddressRecordLength + 5;

// Stores one field without its trailing blanks, after a byte giving its
// length, at `to`; where the next goes. The whole width is copied, its size
// known so that it takes a few moves, and the next field goes over what lies
// beyond the text.
template <std::size_t kWidth>
char* StoreField(char* to, std::string_view field) {
  static_assert(kWidth < 256, "the length goes in one byte");
  const std::size_t size = TrimTrailingBlanks(field.substr(0, kWidth)).size();
  *to = static_cast<char>(size);
  std::memcpy(to + 1, field.data(), kWidth);
  return to + 1 + size;
}

template <int kFieldNo>
char* StoreKeyField(char* to, std::string_view record) {
  return StoreField<FieldWidth(kKeyLayout, kFieldNo)>(to, KeyField(record, kFieldNo));
}
template <int kFieldNo>
char* StoreAddressField(char* to, std::string_view record) {
  return StoreField<FieldWidth(kAddressLayout, kFieldNo)>(to, AddressField(record, kFieldNo));
}

// Room for `bytes` more at the end of the store while they are written;
// where they start.
char* StoreRoom(std::string& texts, std::size_t bytes) {
  const std::size_t at = texts.size();
  texts.resize(at + bytes);
  return texts.data() + at;
}

// The stored texts end at `end`; where they started.
std::uint32_t StoreEnd(std::string& texts, char* start, char* end) {
  texts.resize(static_cast<std::size_t>(end - texts.data()));
  return static_cast<std::uint32_t>(start - texts.data());
}

// A key record's RE line and rate version; where they lie in the store.
std::uint32_t StoreKeyTexts(std::string& texts, std::string_view record) {
  char* const start = StoreRoom(texts, kKeyTextsBytes);
  char* end = StoreKeyField<key_field::kReLine>(start, record);
  end = StoreKeyField<key_field::kRateVersion>(end, record);
  return StoreEnd(texts, start, end);
}

// An address record's name line and four lines; where they lie in the store.
std::uint32_t StoreAddressTexts(std::string& texts, std::string_view record) {
  char* const start = StoreRoom(texts, kAddressTextsBytes);
  char* end = StoreAddressField<address_field::kName>(start, record);
  end = StoreAddressField<address_field::kAddress1>(end, record);
  end = StoreAddressField<address_field::kAddress2>(end, record);
  end = StoreAddressField<address_field::kAddress3>(end, record);
  end = StoreAddressField<address_field::kAddress4>(end, record);
  return StoreEnd(texts, start, end);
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
    client.keyTexts = StoreKeyTexts(list.texts, *record);
  }
}

// The bytes of a text from `at` as one big-endian number, so numbers
// compare as the bytes do.
template <typename Number>
Number BigEndianAt(std::string_view text, std::size_t at) {
  Number number = 0;
  for (std::size_t i = 0; i < sizeof(Number); ++i) {
    number = static_cast<Number>(number << 8U | static_cast<unsigned char>(text[at + i]));
  }
  return number;
}

// Puts the clients in the order given: order[k] is the position of the
// client that goes to position k. Each client is moved about once.
void Reorder(std::vector<ExportedClient>& clients, std::vector<std::uint32_t>& order) {
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    ExportedClient held = std::move(clients[start]);
    std::size_t to = start;
    for (;;) {
      const std::size_t from = order[to];
      order[to] = static_cast<std::uint32_t>(to);
      if (from == start) {
        clients[to] = std::move(held);
        break;
      }
      clients[to] = std::move(clients[from]);
      to = from;
    }
  }
}

// Name order by character code; names are unique, the record order (the
// order the clients were read in) breaks ties of damaged files. The names
// are sorted as numbers, and the clients then moved once.
void SortByName(std::vector<ExportedClient>& clients) {
  static_assert(kBillingNameWidth == sizeof(std::uint64_t) + sizeof(std::uint32_t));
  struct NameKey {
    std::uint64_t first8;
    std::uint32_t last4;
    std::uint32_t position;
    auto operator<=>(const NameKey&) const = default;
  };
  std::vector<NameKey> keys;
  keys.reserve(clients.size());
  for (std::size_t i = 0; i < clients.size(); ++i) {
    const std::string_view name = clients[i].key.billingName;
    keys.push_back({BigEndianAt<std::uint64_t>(name, 0), BigEndianAt<std::uint32_t>(name, 8),
                    static_cast<std::uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (const NameKey& key : keys) order.push_back(key.position);
  Reorder(clients, order);
}

// The positions of the clients that `has` picks, ordered by the record
// number `of` gives and then by position.
template <typename Has, typename Of>
std::vector<int> PositionsBy(const std::vector<ExportedClient>& clients, Has has, Of of) {
  std::vector<std::uint64_t> keys;
  keys.reserve(clients.size());
  for (std::size_t i = 0; i < clients.size(); ++i) {
    if (has(clients[i])) keys.push_back(std::uint64_t{static_cast<std::uint32_t>(of(clients[i]))} << 32U | i);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<int> positions;
  positions.reserve(keys.size());
  for (const std::uint64_t key : keys) positions.push_back(static_cast<int>(key & 0xFFFFFFFFU));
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
  const std::vector<int> byAddress = PositionsBy(
      clients, [](const ExportedClient&) { return true; }, AddressRecordNoOf);
  const std::string zeros(kAddressRecordLength, '\0');
  RecordWalk walk(addressFile, kAddressRecordLength);
  WalkAlong(walk, zeros, byAddress, clients, AddressRecordNoOf,
            [&](std::span<const int> users, std::string_view record) {
              const std::uint32_t texts = StoreAddressTexts(list.texts, record);
              for (const int position : users) {
                ExportedClient& client = clients[static_cast<std::size_t>(position)];
                client.addressTexts = texts;
                if (position != users.front()) client.sharesAddressOf = users.front();
              }
            });
}

// A compaction cut short left the copy in place with key records that may
// still name the old file's records: each client's figures are in the copy
// of its record, at the number the next opening gives it.
void RenumberAsCompactionFinishes(std::vector<ExportedClient>& clients) {
  for (ExportedClient& client : clients) {
    if (client.key.ageingRecordNo < kFirstClientAgeingRecord) continue;
    client.key.ageingRecordNo = CompactedAgeingRecordNo(static_cast<int>(client.key.recordNo));
  }
}

// The figures the look-up would show: none while the ageing file is missing
// or its header is not set up, since its next opening clears them; none for a
// client without an ageing record (below 3).
void ReadAmounts(const RecordSource& ageingFile, std::vector<ExportedClient>& clients) {
  RecordWalk walk(ageingFile, kAgeingRecordLength);
  const std::string headerBytes = walk.NextOrZeros();
  const AgeingHeaderFields header = ParseAgeingHeader(headerBytes);
  if (header.lastUsedRecord < kFirstClientAgeingRecord) return;
  if (HeaderMarksUnfinishedCompaction(headerBytes)) RenumberAsCompactionFinishes(clients);
  const std::vector<int> byAgeing = PositionsBy(
      clients,
      [](const ExportedClient& client) { return client.key.ageingRecordNo >= kFirstClientAgeingRecord; },
      AgeingRecordNoOf);
  const std::string zeros(kAgeingRecordLength, '\0');
  WalkAlong(walk, zeros, byAgeing, clients, AgeingRecordNoOf,
            [&](std::span<const int> holders, std::string_view record) {
              const PeriodAmounts amounts = ClientAmounts(record, header.currentPeriod);
              for (const int position : holders)
                clients[static_cast<std::size_t>(position)].amounts = amounts;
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

// The bytes that stand for themselves in a field: printable ASCII other
// than the characters the format quotes or escapes.
template <char... kSpecial>
class PlainBytes {
 public:
  // How many bytes from the start of the text are plain; they are copied to
  // `to` (room for the whole text) as they are checked, eight at a time. A
  // text of eight bytes or more ends with the word of its last eight, which
  // may go over bytes already checked.
  static std::size_t CopyPrefix(std::string_view text, char* to) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    std::size_t at = 0;
    if (text.size() >= kWord) {
      while (at < text.size()) {
        const std::size_t from = std::min(at, text.size() - kWord);
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + from, kWord);
        if (!AllPlain(word)) break;
        std::memcpy(to + from, &word, kWord);
        at = from + kWord;
      }
    }
    for (; at < text.size() && IsPlain(static_cast<unsigned char>(text[at])); ++at) to[at] = text[at];
    return at;
  }

 private:
  static constexpr std::uint64_t kEveryByte = 0x0101010101010101U;
  static constexpr std::uint64_t kHighBits = kEveryByte * 0x80U;

  static constexpr bool IsPlain(unsigned char byte) {
    return byte >= ' ' && byte <= '~' && ((byte != static_cast<unsigned char>(kSpecial)) && ...);
  }

  // The high bit of a byte is set where some byte of the word is below
  // `bound` (at most 128), or above it (at most 127): the tests of eight
  // bytes at once, exact for these bounds as to whether any byte is.
  static constexpr std::uint64_t BytesBelow(std::uint64_t word, std::uint64_t bound) {
    return (word - kEveryByte * bound) & ~word;
  }
  static constexpr std::uint64_t BytesAbove(std::uint64_t word, std::uint64_t bound) {
    return (word + kEveryByte * (127 - bound)) | word;
  }

  static constexpr bool AllPlain(std::uint64_t word) {
    const std::uint64_t others =
        BytesBelow(word, ' ') | BytesAbove(word, '~') |
        (BytesBelow(word ^ (kEveryByte * static_cast<unsigned char>(kSpecial)), 1) | ...);
    return (others & kHighBits) == 0;
  }
};

using PlainInCsv = PlainBytes<',', '"'>;
using PlainInVcard = PlainBytes<'\\', ',', ';'>;

bool IsPlainAscii(unsigned char byte) { return byte >= ' ' && byte < 127; }

// The UTF-8 of the character a stored byte shows.
std::string_view Utf8Of(const char& stored) {
  const auto byte = static_cast<unsigned char>(stored);
  return IsPlainAscii(byte) ? std::string_view(&stored, 1) : Utf8OfCp437Byte(byte);
}

// The most octets a stored byte becomes: three of UTF-8, or an ASCII
// character doubled or escaped.
constexpr std::size_t kOctetsPerStoredByte = 3;
// The stored bytes a client's row or card shows at most: its billing name
// and the one it shares an address with, the name line, four address lines,
// the RE line and the rate version.
constexpr std::size_t kStoredBytesPerClient =
    2 * kBillingNameWidth + kNameLineWidth + 4 * kAddressLineWidth + kReLineWidth + 1;

// The export's text gathered in a buffer on the stack and handed on each
// time the buffer fills: appended to the one output string, or written to a
// stream. An append or a write for every field would cost more than the field.
class OutputBuffer {
 public:
  static constexpr std::size_t kSize = 16 * 1024;

  explicit OutputBuffer(std::string& out) : text_(&out) {}
  explicit OutputBuffer(std::ostream& out) : stream_(&out) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Room for `bytes` (at most kSize) to be written from the pointer given;
  // Commit then takes what was written up to `end`.
  char* Room(std::size_t bytes) {
    if (static_cast<std::size_t>(buffer_.data() + buffer_.size() - at_) < bytes) Flush();
    return at_;
  }
  void Commit(char* end) { at_ = end; }

  void Put(std::string_view bytes) {
    if (bytes.size() > kSize) {
      Flush();
      HandOn(bytes);
      return;
    }
    at_ = std::copy(bytes.begin(), bytes.end(), Room(bytes.size()));
  }

  // Hands on what is gathered.
  void Flush() {
    HandOn({buffer_.data(), static_cast<std::size_t>(at_ - buffer_.data())});
    at_ = buffer_.data();
  }

 private:
  void HandOn(std::string_view bytes) {
    if (text_ != nullptr) {
      text_->append(bytes);
    } else {
      stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
  }

  std::string* text_ = nullptr;
  std::ostream* stream_ = nullptr;
  std::array<char, kSize>
      buffer_;  // NOLINT(cppcoreguidelines-pro-type-member-init): written before it is read
  char* at_ = buffer_.data();
};

bool IsCsvSpecial(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }

bool NeedsQuotes(std::string_view utf8) { return std::any_of(utf8.begin(), utf8.end(), IsCsvSpecial); }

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

// Writes a stored text as a field at `to` (room for three octets a byte and
// two quotes); its end. Plain ASCII is copied as it is checked; any other
// text is converted, and quoted when what it shows needs quotes.
char* WriteCsvField(char* to, std::string_view cp437) {
  if (PlainInCsv::CopyPrefix(cp437, to) == cp437.size()) return to + cp437.size();
  const bool quoted =
      std::any_of(cp437.begin(), cp437.end(), [](const char& c) { return NeedsQuotes(Utf8Of(c)); });
  if (quoted) *to++ = '"';
  for (const char& c : cp437) {
    for (const char octet : Utf8Of(c)) {
      if (octet == '"') *to++ = '"';
      *to++ = octet;
    }
  }
  if (quoted) *to++ = '"';
  return to;
}

// The longest amount to_chars writes with two places: 309 digits before the point.
constexpr std::size_t kLongestDecimal = 320;

// Writes an amount as a plain decimal with two places at `at`; its end.
char* WritePlainDecimal(char* at, double amount) {
  constexpr std::string_view kNothing = "0.00";
  // Most clients owe nothing; a negative amount that rounds to nothing is no debt either.
  if (amount != 0) {
    const auto result = std::to_chars(at, at + kLongestDecimal, amount, std::chars_format::fixed, 2);
    if (std::string_view(at, static_cast<std::size_t>(result.ptr - at)) != "-0.00") return result.ptr;
  }
  return std::copy(kNothing.begin(), kNothing.end(), at);
}

}  // namespace

std::string CsvField(std::string_view utf8) {
  std::string field;
  AppendCsvField(field, utf8);
  return field;
}

std::string PlainDecimal(double amount) {
  if (!std::isfinite(amount)) return {};
  std::array<char, kLongestDecimal> text;  // NOLINT(cppcoreguidelines-pro-type-member-init): written first
  return {text.data(), WritePlainDecimal(text.data(), amount)};
}

namespace {

constexpr std::string_view kCsvHeader =
    "Billing Name,Name,Address 1,Address 2,Address 3,Address 4,RE Line,Rate Version,"
    "Start Balance,Charges,Credits,Total Due,Shares Address Of\r\n";

// The most a row takes: every stored byte as three octets, each of its 13
// fields quoted, the commas, four amounts at their longest and the line end.
constexpr std::size_t kLongestCsvRow =
    kStoredBytesPerClient * kOctetsPerStoredByte + 13 * 2 + 12 + 4 * kLongestDecimal + 2;
static_assert(kLongestCsvRow <= OutputBuffer::kSize);

// A client's row, written in the room for the longest.
void PutCsvRow(OutputBuffer& out, const ClientList& list, const ExportedClient& client) {
  const ClientTexts texts = list.TextsOf(client);
  char* to = WriteCsvField(out.Room(kLongestCsvRow), TrimTrailingBlanks(client.key.billingName));
  for (const std::string_view text : {texts.name, texts.lines[0], texts.lines[1], texts.lines[2],
                                      texts.lines[3], texts.reLine, texts.rateVersion}) {
    *to++ = ',';
    to = WriteCsvField(to, text);
  }
  for (const double amount : {client.amounts.startBalance, client.amounts.charges, client.amounts.credits,
                              client.amounts.totalDue}) {
    *to++ = ',';
    if (std::isfinite(amount)) to = WritePlainDecimal(to, amount);
  }
  *to++ = ',';
  if (client.sharesAddressOf >= 0) {
    const ExportedClient& first = list.clients[static_cast<std::size_t>(client.sharesAddressOf)];
    to = WriteCsvField(to, TrimTrailingBlanks(first.key.billingName));
  }
  *to++ = '\r';
  *to++ = '\n';
  out.Commit(to);
}

void PutCsv(OutputBuffer& out, const ClientList& list) {
  out.Put(kCsvHeader);
  for (const ExportedClient& client : list.clients) PutCsvRow(out, list, client);
  out.Flush();
}

}  // namespace

std::string ExportCsv(const ClientList& list) {
  // Commas, quotes, the line end and four amounts of common size.
  constexpr std::size_t kRowSyntax = 96;
  std::string csv;
  csv.reserve(kCsvHeader.size() +
              list.clients.size() * (kStoredBytesPerClient * kOctetsPerStoredByte + kRowSyntax));
  OutputBuffer out(csv);
  PutCsv(out, list);
  return csv;
}

void WriteCsv(const ClientList& list, std::ostream& stream) {
  OutputBuffer out(stream);
  PutCsv(out, list);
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

// Octets written from a pointer that moves on, into room made beforehand.
class Cursor {
 public:
  explicit Cursor(char* at) : at_(at) {}
  char* at() const { return at_; }
  template <std::size_t kLiteral>
  void Put(const char (&literal)[kLiteral]) {
    at_ = std::copy(literal, literal + kLiteral - 1, at_);
  }
  void Put(std::string_view octets) { at_ = std::copy(octets.begin(), octets.end(), at_); }
  void Advance(std::size_t octets) { at_ += octets; }

 private:
  char* at_;
};

// One content line of a card, folded as it is written: a line break and a
// blank go in before a character that would take the line past 75 octets,
// so no UTF-8 sequence is cut.
class ContentLine {
 public:
  // A line whose first `column` octets are written already.
  explicit ContentLine(Cursor& out, std::size_t column = 0) : out_(out), column_(column) {}

  // Text of the line's own syntax: names, separators, an escaped line break.
  template <std::size_t kLiteral>
  ContentLine& Syntax(const char (&ascii)[kLiteral]) {
    constexpr std::size_t kOctets = kLiteral - 1;
    if (Fits(kOctets)) {
      out_.Put(ascii);
      column_ += kOctets;
      return *this;
    }
    for (std::size_t i = 0; i < kOctets; ++i) Character(std::string_view(ascii + i, 1));
    return *this;
  }

  // A stored text as an escaped text value; plain ASCII that fits the line
  // is copied as it is checked.
  ContentLine& Text(std::string_view cp437) {
    std::size_t i = 0;
    if (Fits(cp437.size())) {
      i = PlainInVcard::CopyPrefix(cp437, out_.at());
      out_.Advance(i);
      column_ += i;
    }
    for (; i < cp437.size(); ++i) Escaped(Utf8Of(cp437[i]));
    return *this;
  }

  void End() { out_.Put("\r\n"); }
  std::size_t column() const { return column_; }

 private:
  bool Fits(std::size_t octets) const { return column_ + octets <= kVcardLineOctets; }

  void Character(std::string_view utf8) {
    if (!Fits(utf8.size())) {
      out_.Put("\r\n ");
      column_ = 1;
    }
    out_.Put(utf8);
    column_ += utf8.size();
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

  Cursor& out_;
  std::size_t column_ = 0;
};

// The most octets a content line adds to the text it holds: folds take three
// octets in every 74, so twice the text is room enough.
constexpr std::size_t kFoldedOctetsPerOctet = 2;

// The start of every card's UID line, the same for all: its text and the
// octets of its last line.
struct UidStart {
  std::string text;
  std::size_t column = 0;
};

UidStart UidStartOf(std::string_view billingCodeName) {
  constexpr std::string_view kLabel = "UID;VALUE=text:";
  UidStart start;
  start.text.resize((kLabel.size() + billingCodeName.size() * kOctetsPerStoredByte + 1) *
                    kFoldedOctetsPerOctet);
  Cursor out(start.text.data());
  ContentLine line(out);
  line.Syntax("UID;VALUE=text:").Text(billingCodeName).Syntax("/");
  start.column = line.column();
  start.text.resize(static_cast<std::size_t>(out.at() - start.text.data()));
  return start;
}

// The most a card takes after the start of its UID line: every stored byte
// it shows as three octets, and its labels and line ends, all folded.
constexpr std::size_t kLongestCardRest =
    (kStoredBytesPerClient * kOctetsPerStoredByte + 160) * kFoldedOctetsPerOctet;

// Writes a client's card at the cursor, in room for uid.text and kLongestCardRest.
void WriteVcard(Cursor& out, const ClientList& list, const ExportedClient& client, const UidStart& uid) {
  const ClientTexts texts = list.TextsOf(client);
  const std::string_view billingName = TrimTrailingBlanks(client.key.billingName);
  const bool nameIsNote = IsNoteLine(texts.name);
  const std::string_view formattedName = nameIsNote || texts.name.empty() ? billingName : texts.name;

  out.Put("BEGIN:VCARD\r\nVERSION:4.0\r\n");
  out.Put(uid.text);
  ContentLine(out, uid.column).Text(billingName).End();
  ContentLine(out).Syntax("FN:").Text(formattedName).End();
  const auto street = [](std::string_view line) { return !line.empty() && !IsNoteLine(line); };
  if (std::any_of(texts.lines.begin(), texts.lines.end(), street)) {
    ContentLine adr(out);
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
  ContentLine(out).Syntax("NOTE:Billing name: ").Text(billingName).End();
  if (nameIsNote) ContentLine(out).Syntax("NOTE:").Text(texts.name).End();
  for (const std::string_view line : texts.lines) {
    if (IsNoteLine(line)) ContentLine(out).Syntax("NOTE:").Text(line).End();
  }
  out.Put("END:VCARD\r\n");
}

void PutVcards(OutputBuffer& out, const ClientList& list, std::string_view billingCodeName) {
  const UidStart uid = UidStartOf(billingCodeName);
  const std::size_t longest = uid.text.size() + kLongestCardRest;
  // A billing code name of thousands of characters has each card made apart.
  std::string card(longest <= OutputBuffer::kSize ? 0 : longest, '\0');
  for (const ExportedClient& client : list.clients) {
    Cursor cursor(card.empty() ? out.Room(longest) : card.data());
    WriteVcard(cursor, list, client, uid);
    if (card.empty()) {
      out.Commit(cursor.at());
    } else {
      out.Put(std::string_view(card.data(), static_cast<std::size_t>(cursor.at() - card.data())));
    }
  }
  out.Flush();
}

}  // namespace

std::string ExportVcards(const ClientList& list, std::string_view billingCodeName) {
  // The fixed lines and labels of a card; the folds add three octets in 74.
  constexpr std::size_t kCardSyntax = 128;
  constexpr std::size_t kOctetsWithFolds = kOctetsPerStoredByte + 1;
  std::string cards;
  cards.reserve(list.clients.size() *
                ((kStoredBytesPerClient + billingCodeName.size()) * kOctetsWithFolds + kCardSyntax));
  OutputBuffer out(cards);
  PutVcards(out, list, billingCodeName);
  return cards;
}

void WriteVcards(const ClientList& list, std::string_view billingCodeName, std::ostream& stream) {
  OutputBuffer out(stream);
  PutVcards(out, list, billingCodeName);
}

}  // namespace custaddr
