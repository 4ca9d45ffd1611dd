#include "tools/client_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>

#include "ageing/ageing_compaction.h"
#include "ageing/ageing_file.h"
#include "ageing/period_amounts.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/name_index.h"
#include "text/cp437.h"
#include "text/text.h"

namespace custaddr {

namespace {

std::string Trimmed(std::string_view field) { return std::string(TrimTrailingBlanks(field)); }

// The key records from 2 to the header's topRecord, in record order; the
// removed and damaged ones only counted.
void ReadKeyRecords(const FileRecords& keyRecords, ClientList& list) {
  const KeyHeaderFields header = DecodeKeyHeader(keyRecords.Record(1));
  const long last = std::min<long>(header.topRecord, keyRecords.Count());
  for (long recordNo = 2; recordNo <= last; ++recordNo) {
    const KeyRecordFields record = DecodeKeyRecord(keyRecords.Record(recordNo));
    if (record.billingName == kRemovalMarker) {
      ++list.removed;
      continue;
    }
    if (!IsAddressRecordNo(record.addressRecordNo)) {
      ++list.damaged;
      continue;
    }
    ExportedClient& client = list.clients.emplace_back();
    client.key = {.billingName = std::string(record.billingName),
                  .recordNo = recordNo,
                  .addressRecordNo = record.addressRecordNo,
                  .ageingRecordNo = record.ageingRecordNo,
                  .reLine = Trimmed(record.reLine),
                  .rateVersion = Trimmed(record.rateVersion)};
  }
}

// Name order by character code; names are unique, the record order (the
// order the clients were read in) breaks ties of damaged files.
void SortByName(std::vector<ExportedClient>& clients) {
  std::sort(clients.begin(), clients.end(), [](const ExportedClient& a, const ExportedClient& b) {
    // std::string compares bytes as unsigned characters.
    return std::tie(a.key.billingName, a.key.recordNo) < std::tie(b.key.billingName, b.key.recordNo);
  });
}

// Every client's address texts; the clients after the first in name order
// using one address record are marked as sharing it.
void ReadAddresses(const FileRecords& addressRecords, std::vector<ExportedClient>& clients) {
  std::map<int, int> firstUser;  // by address record number: a position in the list
  for (std::size_t position = 0; position < clients.size(); ++position) {
    ExportedClient& client = clients[position];
    const AddressRecordFields address =
        DecodeAddressRecord(addressRecords.Record(client.key.addressRecordNo));
    client.name = Trimmed(address.name);
    for (std::size_t i = 0; i < client.lines.size(); ++i) client.lines[i] = Trimmed(address.lines[i]);
    const auto [first, isFirst] =
        firstUser.try_emplace(client.key.addressRecordNo, static_cast<int>(position));
    if (!isFirst) client.sharesAddressOf = first->second;
  }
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
void ReadAmounts(const FileRecords& ageingRecords, std::vector<ExportedClient>& clients) {
  const std::string_view headerBytes = ageingRecords.Record(1);
  const AgeingState header = DecodeAgeingHeader(headerBytes);
  if (header.lastUsedRecord < kFirstClientAgeingRecord) return;
  if (HeaderMarksUnfinishedCompaction(headerBytes)) RenumberAsCompactionFinishes(clients);
  for (ExportedClient& client : clients) {
    if (client.key.ageingRecordNo < kFirstClientAgeingRecord) continue;
    client.amounts =
        DecodePeriodAmounts(ageingRecords.Record(client.key.ageingRecordNo), header.currentPeriod);
  }
}

}  // namespace

ClientList CollectClients(const ClientFileBytes& files) {
  ClientList list;
  ReadKeyRecords(FileRecords(files.key, kKeyRecordLength), list);
  SortByName(list.clients);
  ReadAddresses(FileRecords(files.address, kAddressRecordLength), list.clients);
  if (files.ageing) ReadAmounts(FileRecords(*files.ageing, kAgeingRecordLength), list.clients);
  return list;
}

namespace {

// CSV ------------------------------------------------------------------------

constexpr std::string_view kCsvHeader =
    "Billing Name,Name,Address 1,Address 2,Address 3,Address 4,RE Line,Rate Version,"
    "Start Balance,Charges,Credits,Total Due,Shares Address Of\r\n";

// A stored text as a field, quoted when it holds a comma, a double quote or
// a line break.
std::string CsvField(std::string_view cp437) {
  std::string utf8 = Cp437ToUtf8(cp437);
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (const char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// An amount as a plain decimal with two places; nothing when it is not finite.
std::string CsvAmount(double amount) {
  if (!std::isfinite(amount)) return {};
  // Most clients owe nothing.
  if (amount == 0) return "0.00";
  // A sign, the 309 digits of the largest double, the point and two places.
  std::array<char, std::numeric_limits<double>::max_exponent10 + 5> text{};
  const auto written = std::to_chars(text.begin(), text.end(), amount, std::chars_format::fixed, 2);
  const std::string decimal(text.begin(), written.ptr);
  // A negative amount that rounds to nothing is no debt either.
  return decimal == "-0.00" ? "0.00" : decimal;
}

// A billing name without its padding; the blank billing name, which a line
// of blanks at the adding prompt gives, as its 12 blanks, quoted so that a
// spreadsheet keeps them: an empty cell is no billing name at all.
std::string CsvBillingName(std::string_view padded) {
  const std::string_view trimmed = TrimTrailingBlanks(padded);
  if (trimmed.empty()) return "\"" + std::string(padded) + "\"";
  return CsvField(trimmed);
}

std::string CsvRow(const ClientList& list, const ExportedClient& client) {
  std::string row = CsvBillingName(client.key.billingName);
  const std::array<std::string_view, 7> texts = {client.name,           client.lines[0], client.lines[1],
                                                 client.lines[2],       client.lines[3], client.key.reLine,
                                                 client.key.rateVersion};
  for (const std::string_view text : texts) row += ',' + CsvField(text);
  const PeriodAmounts& amounts = client.amounts;
  for (const double amount : {amounts.startBalance, amounts.charges, amounts.credits, amounts.totalDue}) {
    row += ',' + CsvAmount(amount);
  }
  row += ',';
  if (client.sharesAddressOf >= 0) {
    const ExportedClient& first = list.clients[static_cast<std::size_t>(client.sharesAddressOf)];
    row += CsvBillingName(first.key.billingName);
  }
  return row + "\r\n";
}

// vCard ----------------------------------------------------------------------

constexpr std::size_t kVcardLineOctets = 75;

// A UTF-8 text as a text value: backslash, comma and semicolon escaped.
std::string VcardUtf8Text(std::string_view utf8) {
  std::string escaped;
  for (const char c : utf8) {
    if (c == '\\' || c == ',' || c == ';') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// A stored text as a text value.
std::string VcardText(std::string_view cp437) { return VcardUtf8Text(Cp437ToUtf8(cp437)); }

// A content line with its line end, folded: a line break and a blank go in
// before a character that would take the line past 75 octets, so no UTF-8
// sequence is cut. The line is the UTF-8 of CP437 texts, so its characters
// are whole.
std::string Folded(std::string_view line) {
  if (line.size() <= kVcardLineOctets) return std::string(line) + "\r\n";
  std::string folded;
  std::size_t column = 0;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = std::max<std::size_t>(1, FirstUtf8Character(line.substr(at)).length);
    if (column + length > kVcardLineOctets) {
      folded += "\r\n ";
      column = 1;
    }
    folded += line.substr(at, length);
    column += length;
    at += length;
  }
  return folded + "\r\n";
}

// Forms of companies that end a name line and are no family name.
constexpr std::string_view kCompanyWords[] = {"Ltd", "Co", "Inc", "Corp", "Llc", "Plc", "Sa",  "Sarl",
                                              "Bv",  "Nv", "Oy",  "Ab",   "As",  "Srl", "Spa", "Gmbh",
                                              "Ag",  "Kg", "Ohg", "Ug",   "Eg",  "Ev",  "Cie", "Sons"};

bool IsCapital(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
bool IsSmall(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7); }

// A word as a name is written: a capital, then small letters, a hyphen or an
// apostrophe starting another part ("Marie-Th\u00e9r\u00e8se", "O'Brien").
bool IsNameWord(std::u32string_view word) {
  bool partStart = true;
  for (const char32_t c : word) {
    if (partStart) {
      if (!IsCapital(c)) return false;
      partStart = false;
      continue;
    }
    if (c == U'-' || c == U'\'') {
      partStart = true;
      continue;
    }
    if (!IsSmall(c)) return false;
  }
  return !partStart;
}

bool IsCompanyWord(std::string_view utf8) {
  const std::string folded = LowerCase(utf8);
  return std::any_of(std::begin(kCompanyWords), std::end(kCompanyWords),
                     [&](std::string_view word) { return LowerCase(word) == folded; });
}

// N of a name line: "Given Family" split into its two names only when the
// line is two words written as names are and the second is no company form;
// anything else is the family name whole, so an editor never splits a
// company's name.
std::string NameParts(std::string_view utf8Name) {
  const std::string whole = VcardUtf8Text(utf8Name) + ";;;;";
  const std::size_t blank = utf8Name.find(' ');
  if (blank == std::string_view::npos || utf8Name.find(' ', blank + 1) != std::string_view::npos)
    return whole;
  const std::string_view given = utf8Name.substr(0, blank);
  const std::string_view family = utf8Name.substr(blank + 1);
  const auto givenCharacters = DecodeUtf8(given);
  const auto familyCharacters = DecodeUtf8(family);
  if (!givenCharacters || !familyCharacters || !IsNameWord(*givenCharacters) ||
      !IsNameWord(*familyCharacters) || IsCompanyWord(family))
    return whole;
  return VcardUtf8Text(family) + ";" + VcardUtf8Text(given) + ";;;";
}

// A line beginning with "@" holds a telephone number or the like, the text after it.
bool IsTelephoneLine(std::string_view line) { return line.starts_with('@'); }
bool IsStreetLine(std::string_view line) { return !line.empty() && !IsTelephoneLine(line); }
// The number without the blanks typed after "@": a card read in and written
// out again is the same card.
std::string_view TelephoneNumber(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ', 1);
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

std::string Vcard(const ExportedClient& client, std::string_view billingCodeName) {
  const std::string_view billingName = TrimTrailingBlanks(client.key.billingName);
  const bool nameIsTelephone = IsTelephoneLine(client.name);
  const std::string_view formattedName = nameIsTelephone || client.name.empty() ? billingName : client.name;

  std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  card += Folded("UID;VALUE=text:" + VcardText(billingCodeName) + "/" + VcardText(billingName));
  card += Folded("FN:" + VcardText(formattedName));
  card += Folded("N:" + NameParts(Cp437ToUtf8(formattedName)));
  if (std::any_of(client.lines.begin(), client.lines.end(), IsStreetLine)) {
    std::string street;
    for (const std::string& line : client.lines) {
      if (!IsStreetLine(line)) continue;
      if (!street.empty()) street += "\\n";
      street += VcardText(line);
    }
    card += Folded("ADR:;;" + street + ";;;;");
  }
  card += Folded("NOTE:Billing name: " + VcardText(billingName));
  // What a card has no property for, in properties the import reads back.
  if (!client.key.reLine.empty()) card += Folded("X-CUSTADDR-RE-LINE:" + VcardText(client.key.reLine));
  if (!client.key.rateVersion.empty())
    card += Folded("X-CUSTADDR-RATE-VERSION:" + VcardText(client.key.rateVersion));
  const std::array<std::string_view, 5> allLines = {client.name, client.lines[0], client.lines[1],
                                                    client.lines[2], client.lines[3]};
  for (const std::string_view line : allLines) {
    if (IsTelephoneLine(line)) card += Folded("TEL:" + VcardText(TelephoneNumber(line)));
  }
  return card + "END:VCARD\r\n";
}

}  // namespace

void WriteCsv(const ClientList& list, std::ostream& out) {
  out << kCsvHeader;
  for (const ExportedClient& client : list.clients) out << CsvRow(list, client);
}

std::string ExportCsv(const ClientList& list) {
  std::ostringstream csv;
  WriteCsv(list, csv);
  return csv.str();
}

void WriteVcards(const ClientList& list, std::string_view billingCodeName, std::ostream& out) {
  for (const ExportedClient& client : list.clients) out << Vcard(client, billingCodeName);
}

std::string ExportVcards(const ClientList& list, std::string_view billingCodeName) {
  std::ostringstream cards;
  WriteVcards(list, billingCodeName, cards);
  return cards.str();
}

}  // namespace custaddr
