#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace custaddr {

// What a column of an address book's CSV holds for a client.
enum class ContactRole {
  kDisplayName,
  kGivenName,
  kMiddleName,
  kFamilyName,
  kCompany,
  kStreet,  // a street line; an address may have several
  kExtendedAddress,
  kPoBox,
  kTown,
  kRegion,
  kPostalCode,
  kCountry,
  kWholeAddress,  // the address in one cell, a line per line, taken when its parts are empty
  kPhone,
  kEmail,
};

struct LayoutColumn {
  std::string name;  // as the header row names it
  ContactRole role;
  int address = 0;  // for the parts of an address: which address, 0 first
};

// The CSV an address book or mail program exports, known by its column names.
struct CsvLayout {
  std::string service;  // "Google Contacts", "Outlook", ...
  std::vector<LayoutColumn> columns;
  // The service writes a line break in a value as \n (\r, and \\ for a
  // backslash) rather than as itself inside quotes.
  bool backslashEscapes = false;
};

// The layouts of the services whose CSV the import reads, in the order a
// tie between them is settled.
const std::vector<CsvLayout>& ServiceLayouts();

}  // namespace custaddr
