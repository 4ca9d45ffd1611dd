#include "import_readers_input.h"

#include <cstdio>
#include <cstdlib>

#include "tools/csv_reader.h"
#include "tools/vcard_reader.h"

namespace custaddr::fuzz {

namespace {

[[noreturn]] void Fault(const char* what, const std::string& text) {
  std::fprintf(stderr, "import readers: %s: \"%s\"\n", what, text.c_str());
  std::abort();
}

void RequireWidth(const std::string& text, std::size_t width, const char* what) {
  if (text.size() > width) Fault(what, text);
}

void Check(const ImportReading& reading) {
  if (reading.clients.size() > static_cast<std::size_t>(kMostClientsRead)) Fault("too many clients", "");
  for (const ImportedClient& client : reading.clients) {
    if (client.billingName.size() != 12) Fault("billing name not 12 bytes", client.billingName);
    RequireWidth(client.nameLine, 28, "name line too long");
    for (const std::string& line : client.addressLines) RequireWidth(line, 25, "address line too long");
    RequireWidth(client.reLine, 32, "RE line too long");
    if (client.rateVersion.size() != 1) Fault("rate version not one character", client.rateVersion);
  }
}

}  // namespace

void RunImportReadersInput(std::string_view input) {
  if (input.empty()) return;
  const bool vcard = (static_cast<unsigned char>(input.front()) & 1U) != 0;
  const std::string_view file = input.substr(1);
  // A billing code holds at most 999 names: a few of them stored.
  const StoredNameTest stored = [](std::string_view name) {
    for (const std::string_view storedName :
         {"ADAMS       ", "SMITH       ", "JONES       ", "NESTED      "}) {
      if (name == storedName) return true;
    }
    return false;
  };
  Check(vcard ? ReadVcardClients(file, stored) : ReadCsvClients(file, stored));
}

std::string ImportSeed(int which) {
  switch (which % kImportSeeds) {
    case 0:
      return std::string(1, '\0') +
             "Billing Name,Name,Address 1,Address 2,RE Line,Rate Version,Start Balance,Charges,Credits,"
             "Shares Address Of\r\n"
             "ADAMS,Adams Ltd,1 High Street,Springfield,Re: rent,5,12.50,3,-1.25,\r\n"
             "ADAMS.2,,,,,,,,,ADAMS\r\n"
             "\"SMITH\",\"Smith \"\"&\"\" Co\",\"Line\r\nbreak\",,,x,abc,,,\r\n";
    case 1:
      return std::string(1, '\0') +
             "\xEF\xBB\xBFName;Address 1;Start Balance\r\nJones;2 Low Road;1.250,75\r\n;;\r\nBrown;;-3,5\r\n";
    case 2:
      return std::string(1, '\1') +
             "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Adams Ltd\r\nADR:;;1 High Street;Springfield;;12345;UK\r\n"
             "TEL:+44 1234\r\nUID:ACME/ADAMS\r\nNOTE:Billing name: ADAMS\r\nEND:VCARD\r\n";
    case 3:
      return std::string(1, '\1') +
             "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Smith;John\r\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-"
             "1:"
             "Gr=FC=DFe =\r\naus =\r\nBerlin\r\nADR;HOME:;;Long\r\n  folded street;Town\r\nEND:VCARD\r\n";
    case 4:
      return std::string(1, '\1') +
             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nested\r\nAGENT:BEGIN:VCARD\r\nBEGIN:VCARD\r\nFN:Inner\r\n"
             "END:VCARD\r\nitem1.TEL;TYPE=\"work,voice\":123\r\nORG:Org\\, Inc;Dept\r\nEND:VCARD\r\n"
             "BEGIN:VCARD\r\nFN:No end\r\n";
    default:
      return std::string(1, '\0') + "Billing Name\tName\tAddress 1\r\nTAB\tTab Ltd\tSomewhere\r\n";
  }
}

}  // namespace custaddr::fuzz
