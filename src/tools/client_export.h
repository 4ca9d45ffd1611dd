#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ageing/period_amounts.h"
#include "tools/billing_code_view.h"

namespace custaddr {

// One live client as exported: its key record's values, its address
// record's texts, its amounts for the current period. Texts are CP437 as
// stored, without their trailing blanks.
struct ExportedClient {
  struct KeyValues {
    std::string billingName;  // 12 bytes as stored
    long recordNo = 0;        // its key record
    int addressRecordNo = 0;
    int ageingRecordNo = 0;
    std::string reLine;
    std::string rateVersion;
  };
  KeyValues key;
  std::string name;  // the address record's name line
  std::array<std::string, 4> lines;
  PeriodAmounts amounts;
  // The position in the list of the first client in name order using the
  // same address record, when that is another client; -1 when the address is
  // the client's own.
  int sharesAddressOf = -1;
};

struct ClientList {
  std::vector<ExportedClient> clients;  // in name order
  int removed = 0;                      // removed billing names left out
  int damaged = 0;                      // billing names with an address record outside 2..10000, left out
};

// The live clients of a billing code in name order, read from its files as
// the look-up would show them.
ClientList CollectClients(const ClientFileBytes& files);

// RFC 4180: a header row, then one row per client, CRLF line ends, UTF-8;
// a field quoted when it holds a comma or a double quote, amounts as plain
// decimals with two places ("-12.50").
std::string ExportCsv(const ClientList& list);
// The same written to `out` a row at a time.
void WriteCsv(const ClientList& list, std::ostream& out);

// RFC 6350 vCards, version 4.0, one per client, UTF-8, lines folded at 75 octets.
std::string ExportVcards(const ClientList& list, std::string_view billingCodeName);
// The same written to `out` a card at a time.
void WriteVcards(const ClientList& list, std::string_view billingCodeName, std::ostream& out);

}  // namespace custaddr
