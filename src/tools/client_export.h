#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/client_file_bytes.h"

namespace custaddr {

// One live client as exported: its billing name and record numbers, its
// amounts for the current period, and where its texts lie in the list.
struct ExportedClient {
  struct KeyValues {
    std::string billingName;  // 12 bytes as stored, held in the string itself
    long recordNo = 0;        // its key record
    int addressRecordNo = 0;
    int ageingRecordNo = 0;
  };
  KeyValues key;
  PeriodAmounts amounts;
  // The position in the list of the first client in name order using the
  // same address record, when that is another client; -1 when the address is
  // the client's own.
  int sharesAddressOf = -1;
  std::uint32_t keyTexts = 0;      // its RE line and rate version in ClientList::texts
  std::uint32_t addressTexts = 0;  // its address record's name line and four lines
};

// A client's texts as stored in CP437, without their trailing blanks.
struct ClientTexts {
  std::string_view name;
  std::array<std::string_view, 4> lines;
  std::string_view reLine;
  std::string_view rateVersion;
};

struct ClientList {
  std::vector<ExportedClient> clients;  // in name order
  // The texts of the clients, each after a byte giving its length: the two
  // of each key record, the five of each address record once for all the
  // clients using it.
  std::string texts;
  int removed = 0;  // removed billing names left out
  int damaged = 0;  // billing names with an address record outside 2..10000, left out

  ClientTexts TextsOf(const ExportedClient& client) const;
};

// The live clients of a billing code in name order, read from its files as
// the look-up would show them: the key file, then the address and ageing
// records the clients use, each file read once from start to end. A read of
// a file on the disk that fails throws its DosError.
ClientList CollectClients(const ClientFileSources& files);
ClientList CollectClients(const ClientFileBytes& files);

// RFC 4180: a header row, then one row per client, CRLF line ends, UTF-8.
std::string ExportCsv(const ClientList& list);
// The same written to `out` as it is made, a few kilobytes at a time, so the
// whole text is never held.
void WriteCsv(const ClientList& list, std::ostream& out);
// A field quoted when it holds a comma, a double quote or a line break.
std::string CsvField(std::string_view utf8);
// An amount as a plain decimal with two places ("-12.50"); empty when not finite.
std::string PlainDecimal(double amount);

// RFC 6350 vCards, version 4.0, one per client, UTF-8, lines folded at 75 octets.
std::string ExportVcards(const ClientList& list, std::string_view billingCodeName);
void WriteVcards(const ClientList& list, std::string_view billingCodeName, std::ostream& out);
// Escapes backslash, comma, semicolon and line breaks of a text value.
std::string VcardText(std::string_view utf8);

}  // namespace custaddr
