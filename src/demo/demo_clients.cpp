#include "demo/demo_clients.h"

#include <array>
#include <string_view>

#include "ageing/ageing_file.h"
#include "ageing/new_client_files.h"
#include "ageing/new_clients.h"
#include "index/key_file_rewrite.h"
#include "index/sort_name_index.h"
#include "records/billing_name.h"
#include "records/long_operation_notices.h"
#include "text/text.h"

namespace custaddr {

namespace {

struct DemoClient {
  std::string_view billingName;
  std::array<std::string_view, 5> address;  // name line and four address lines; empty: the previous client's
  std::string_view reLine;
  std::string_view rateVersion;
};

// In name order, so the key file is written sorted.
constexpr DemoClient kClients[] = {
    {"ACORN",
     {"Acorn Print Shop", "4 Station Road", "Millbrook", "MB1 2AA", ""},
     "Leaflets and posters",
     "1"},
    {"ALDER", {"Alder Garden Supplies", "Unit 7, Canal Yard", "Millbrook", "MB2 5QT", ""}, "", "2"},
    {"ASH",
     {"Ash Street Dental Practice", "19 Ash Street", "Eastfield", "EF4 1JN", ""},
     "Monthly account",
     "1"},
    {"BIRCH", {"Birch & Co. Joinery", "The Old Forge", "Church Lane", "Westbury", "WB3 8LD"}, "", "3"},
    {"BIRCHWOOD", {"Birchwood Care Home", "Birchwood House", "Hill Road", "Westbury", "WB1 4RS"}, "", "1"},
    {"CEDAR", {"Cedar Valley Farm", "Long Lane", "Eastfield", "EF9 3PW", ""}, "Farm account", "1"},
    {"CEDAR.SHOP", {}, "Farm shop, same address", "2"},
    {"ELM", {"Elm Court Residents Assoc.", "Elm Court", "Park Avenue", "Millbrook", "MB4 7HE"}, "", "1"},
    {"HAZEL",
     {"Hazel Tree Nursery School", "2 School Walk", "Eastfield", "EF2 6NB", ""},
     "Termly invoice",
     "2"},
    {"MAPLE", {"Maple Leaf Cafe", "31 High Street", "Westbury", "WB2 9AX", ""}, "", "1"},
    {"OAK", {"Oak Lodge Hotel", "Forest Road", "Westbury", "WB5 2EG", ""}, "Conference bookings", "3"},
    {"OAKLEY", {"Oakley Motors", "Bridge Garage", "Mill Road", "Millbrook", "MB3 1TT"}, "", "1"},
    {"WILLOW", {"Willow Bridge Books", "8 Riverside Walk", "Millbrook", "MB1 9WB", ""}, "", "1"},
};

// HAZEL's bill in the current period (1) and the period's bill-ending date, 6-30-24.
constexpr std::string_view kBilledClient = "HAZEL";
constexpr OpeningFigures kHazelFigures{120.0, 45.5, -20.0};
constexpr int kBillEndingDate[] = {6, 30, 24};

// Added one at a time, as the adding dialogue adds them: the address header
// keeps up with the key file after a shared address as it does there. A
// client without address lines shares the previous client's record.
int AddClient(ClientFiles& clientFiles, const DemoClient& client, int previousAddressRecordNo) {
  NewClient added;
  added.billingName = PaddedBillingName(client.billingName);
  added.addressRecordNo = previousAddressRecordNo;
  if (!client.address[0].empty()) {
    added.addressRecordNo = ReserveAddressRecord(clientFiles);
    added.addressLines.emplace();
    std::copy(client.address.begin(), client.address.end(), added.addressLines->begin());
  }
  added.reLine = client.reLine;
  added.rateVersion = client.rateVersion;
  if (client.billingName == kBilledClient) added.figures = kHazelFigures;
  NewClientBatch batch(clientFiles);
  batch.Add(added);
  batch.Finish();
  return added.addressRecordNo;
}

void SetBillEndingDate(ClientFiles& clientFiles) {
  FileTable& files = clientFiles.files;
  const int period = clientFiles.ageing.currentPeriod;
  files.ReadRecord(handle::kAgeing, 2);
  files.SetField(handle::kAgeing, StartBalanceField(period), NumberToText(kBillEndingDate[0]));
  files.SetField(handle::kAgeing, ChargesField(period), NumberToText(kBillEndingDate[1]));
  files.SetField(handle::kAgeing, CreditsField(period), NumberToText(kBillEndingDate[2]));
  files.WriteRecord(handle::kAgeing, 2);
}

}  // namespace

bool WriteDemoClients(ClientFiles& clientFiles) {
  clientFiles.dataDrive = "B";
  clientFiles.billingCodeName = "DEMO";
  if (ClientFileThere(clientFiles, clientFiles.ClientFile(".KEY"))) return false;

  // The files are made as the import makes those of a billing code without
  // any: refused where DEMO has some of them, or something that is no file
  // has one of their names.
  SilentNotices notices;
  if (!OpenClientFilesForAdding(clientFiles, notices)) {
    clientFiles.files.CloseAll();
    return false;
  }
  int addressRecordNo = 0;
  for (const DemoClient& client : kClients) addressRecordNo = AddClient(clientFiles, client, addressRecordNo);
  SetBillEndingDate(clientFiles);
  // The names went in sorted; the rewrite marks the key file so and closes every file.
  SortNameIndex(clientFiles.nameIndex, notices);
  RewriteKeyFile(clientFiles, notices);
  return true;
}

}  // namespace custaddr
