#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "files/encoding.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "text/cp437.h"

namespace custaddr::test {

inline const std::string kZone(14, ' ');
inline const std::string kRemoved(kRemovalMarker);
inline constexpr std::string_view kFormFeed = "\f\r\n";

// One client as the files hold it. Record numbers of 0 are given in order:
// key record 2.., address record 2.., ageing record 3...
struct Client {
  std::string billingName;
  std::array<std::string, 5> lines = {"", "", "", "", ""};  // name, address1..4
  double startBalance = 0;
  double charges = 0;
  double credits = 0;
  int addressRecordNo = 0;
  int ageingRecordNo = 0;
  std::string reLine = "RE LINE";
  std::string rateVersion = "1";
};

inline std::string ClientKeyRecord(const Client& client, int addressRecordNo, int ageingRecordNo) {
  return Padded(client.billingName, 12) + Int16(addressRecordNo) + Int16(0) + Int16(0) + Int16(0) + Int16(0) +
         Padded(client.reLine, 32) + Int16(ageingRecordNo) + Padded(client.rateVersion, 1);
}

inline std::string ClientAddressRecord(const Client& client) {
  return Padded(client.lines[0], 28) + Padded(client.lines[1], 25) + Padded(client.lines[2], 25) +
         Padded(client.lines[3], 25) + Padded(client.lines[4], 25);
}

// Period 1 holds the client's bill; the other periods hold zeros.
inline std::string ClientAgeingRecord(const Client& client) {
  const std::string zero = EncodeDouble(0);
  return EncodeDouble(client.startBalance) + zero + zero + zero + EncodeDouble(client.charges) + zero + zero +
         zero + EncodeDouble(client.credits) + zero + zero + zero;
}

// DISKDRVE (drive B), the set-up files and the four client files of ACME in
// period 1, with the clients in key-record order.
inline void WriteClients(Harness& harness, const std::vector<Client>& clients,
                         std::string_view sortFlag = "S ") {
  const int count = static_cast<int>(clients.size());
  harness.WriteDiskDrive("B\r\n");
  harness.folder.Write("ACME.TOT", "");
  harness.folder.Write("ACME0.CDE", "");
  std::string key = KeyHeaderBytes(" " + std::to_string(count + 1), count + 1, sortFlag);
  std::string address = AddressHeaderBytes(" " + std::to_string(count + 1), " " + std::to_string(count));
  std::string ageing =
      AgeingHeaderBytes(" " + std::to_string(count + 2), " " + std::to_string(count), " 1") + ZeroRecord(96);
  int record = 2;
  for (const Client& client : clients) {
    const int addressNo = client.addressRecordNo != 0 ? client.addressRecordNo : record;
    const int ageingNo = client.ageingRecordNo != 0 ? client.ageingRecordNo : record + 1;
    key += ClientKeyRecord(client, addressNo, ageingNo);
    address += ClientAddressRecord(client);
    ageing += ClientAgeingRecord(client);
    ++record;
  }
  harness.folder.Write("ACME.KEY", key);
  harness.folder.Write("ACME.ADD", address);
  harness.folder.Write("ACME.AGE", ageing);
  harness.folder.Write("ACME.SUM", ZeroRecord(114));
}

// Clients named N001, N002, ... in name order, each with its own address.
inline std::vector<Client> NumberedClients(int count) {
  std::vector<Client> clients;
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    number.insert(0, 3 - std::min<std::size_t>(3, number.size()), '0');
    Client client;
    client.billingName = "N" + number;
    client.lines = {"CLIENT " + number, number + " HIGH STREET", "SPRINGFIELD", "", ""};
    clients.push_back(client);
  }
  return clients;
}

// The files as they stand, to check that a printout changed none of them.
inline std::string ClientFileBytes(const Harness& harness) {
  std::string all;
  for (const char* name : {"ACME.KEY", "ACME.ADD", "ACME.AGE", "ACME.SUM"}) all += harness.folder.Read(name);
  return all;
}

// What the printer is sent for CP437 text: each byte of the upper half as its
// UTF-8 form, line ends and form feeds unchanged.
inline std::string AsPrinted(std::string_view bytes) {
  std::string printed;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 128) {
      printed += byte;
      continue;
    }
    printed += Utf8OfCp437Byte(code);
  }
  return printed;
}

// The printer lines of a billing-name list.
inline std::string NameLine(std::string_view name) { return kZone + Padded(name, 12) + "\r\n"; }
inline std::string PageFooter(int page) {
  return std::string(31, ' ') + " " + std::to_string(page) + " \r\n" + std::string(kFormFeed);
}

}  // namespace custaddr::test
