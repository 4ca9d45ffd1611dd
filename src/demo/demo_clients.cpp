#include "demo/demo_clients.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "ageing/ageing_file.h"
#include "ageing/ageing_rebuild.h"
#include "ageing/period_amounts.h"
#include "files/encoding.h"
#include "index/key_file_rewrite.h"
#include "index/sort_name_index.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "records/long_operation_notices.h"
#include "records/summary_file.h"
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
constexpr PeriodAmounts kHazelAmounts{120.0, 45.5, -20.0, 0.0};
constexpr int kBillEndingDate[] = {6, 30, 24};

// New files: the same headers as "O" on a missing address file and key file.
void CreateFiles(ClientFiles& clientFiles, LongOperationNotices& notices) {
  OpenAddressFile(clientFiles);
  clientFiles.files.ReadRecord(handle::kAddress, 1);
  CreateAddressHeader(clientFiles);
  OpenKeyFile(clientFiles);
  CreateKeyHeader(clientFiles);
  OpenAgeingFile(clientFiles, notices);
  ResetAgeingHeader(clientFiles);
  OpenSummaryFile(clientFiles);
  InitialiseNewHeaders(clientFiles);
  clientFiles.files.CloseAll();
}

void OpenFiles(ClientFiles& clientFiles, LongOperationNotices& notices) {
  OpenAddressFile(clientFiles);
  OpenKeyFile(clientFiles);
  ReadKeyHeader(clientFiles);
  OpenAgeingFile(clientFiles, notices);
  OpenSummaryFile(clientFiles);
  clientFiles.nameIndex.indexSize = 0;
}

int WriteAddress(ClientFiles& clientFiles, const DemoClient& client) {
  FileTable& files = clientFiles.files;
  const int recordNo = AllocateAddressRecord(clientFiles, clientFiles.key.topRecord);
  for (int fieldNo = address_field::kName; fieldNo <= address_field::kAddress4; ++fieldNo)
    files.SetField(handle::kAddress, fieldNo, client.address[static_cast<std::size_t>(fieldNo - 1)]);
  files.WriteRecord(handle::kAddress, recordNo);
  return recordNo;
}

void AddClient(ClientFiles& clientFiles, const DemoClient& client, int addressRecordNo) {
  FileTable& files = clientFiles.files;
  files.SetField(handle::kKey, key_field::kBillingName, client.billingName);
  files.SetField(handle::kKey, key_field::kAddressRecordNo, EncodeInt16(addressRecordNo));
  SetSummaryPointers(clientFiles, 0);
  files.SetField(handle::kKey, key_field::kReLine, client.reLine);
  files.SetField(handle::kKey, key_field::kRateVersion, client.rateVersion);
  int ageingRecordNo = AllocateAgeingRecord(clientFiles);
  AppendKeyRecord(clientFiles);
  if (client.billingName != kBilledClient) return;

  PeriodAmounts amounts = kHazelAmounts;
  StorePeriodAmounts(clientFiles, clientFiles.key.topRecord, ageingRecordNo, amounts);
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
  if (std::filesystem::exists(clientFiles.files.drives().Resolve(clientFiles.ClientFile(".KEY"))))
    return false;

  SilentNotices notices;
  CreateFiles(clientFiles, notices);
  OpenFiles(clientFiles, notices);
  int addressRecordNo = 0;
  for (const DemoClient& client : kClients) {
    if (!client.address[0].empty()) addressRecordNo = WriteAddress(clientFiles, client);
    AddClient(clientFiles, client, addressRecordNo);
  }
  SetBillEndingDate(clientFiles);
  // The names went in sorted; the rewrite marks the key file so and closes every file.
  SortNameIndex(clientFiles.nameIndex, notices);
  RewriteKeyFile(clientFiles, notices);
  return true;
}

}  // namespace custaddr
