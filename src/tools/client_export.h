#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/client_file_bytes.h"

namespace custaddr {

// One live client as exported: its key record, its address record and its
// amounts for the current period.
struct ExportedClient {
  KeyRecordFields key;
  AddressFields address;
  PeriodAmounts amounts;
  // The billing name (as stored) whose address this client shares: the first
  // billing name in name order using the same address record; empty when it
  // is the client's own.
  std::string sharesAddressOf;
};

struct ClientList {
  std::vector<ExportedClient> clients;  // in name order
  int removed = 0;                      // removed billing names left out
  int damaged = 0;                      // billing names with an address record outside 2..10000, left out
};

// The live clients of a billing code in name order, read from its files as
// the look-up would show them.
ClientList CollectClients(const ClientFileBytes& files);

// RFC 4180: a header row, then one row per client, CRLF line ends, UTF-8.
std::string ExportCsv(const ClientList& list);
// A field quoted when it holds a comma, a double quote or a line break.
std::string CsvField(std::string_view utf8);
// An amount as a plain decimal with two places ("-12.50"); empty when not finite.
std::string PlainDecimal(double amount);

// RFC 6350 vCards, version 4.0, one per client, UTF-8, lines folded at 75 octets.
std::string ExportVcards(const ClientList& list, std::string_view billingCodeName);
// Escapes backslash, comma, semicolon and line breaks of a text value.
std::string VcardText(std::string_view utf8);

}  // namespace custaddr
