#include "ageing/new_clients.h"

#include <algorithm>
#include <array>

#include "ageing/ageing_file.h"
#include "files/encoding.h"
#include "records/address_file.h"
#include "records/amount_rounding.h"
#include "records/key_file.h"

namespace custaddr {

namespace {

// The whole record from the lines, through the address buffer.
void WriteAddressLines(ClientFiles& clientFiles, int recordNo, const std::array<std::string, 5>& lines) {
  std::array<char, kAddressRecordLength> record;
  EncodeAddressRecord({lines[0], {lines[1], lines[2], lines[3], lines[4]}}, record);
  clientFiles.files.SetBuffer(handle::kAddress, {record.data(), record.size()});
  clientFiles.files.WriteRecord(handle::kAddress, recordNo);
}

// The record is written from zero bytes whatever the file held there; a
// number below 3 (an ageing header not set up) is no client record and is
// left alone.
void WriteFigures(ClientFiles& clientFiles, int ageingRecordNo, const OpeningFigures& figures) {
  if (ageingRecordNo < kFirstClientAgeingRecord) return;
  const int period = PeriodInForce(clientFiles.ageing.currentPeriod);
  std::array<char, kAgeingRecordLength> record{};
  const auto put = [&record](int fieldNo, double amount) {
    EncodeDoubleAt(record.data() + AgeingFieldOffset(fieldNo), amount);
  };
  put(StartBalanceField(period), figures.startBalance);
  put(ChargesField(period), figures.charges);
  put(CreditsField(period), figures.credits);
  clientFiles.files.SetBuffer(handle::kAgeing, {record.data(), record.size()});
  clientFiles.files.WriteRecord(handle::kAgeing, ageingRecordNo);
}

}  // namespace

OpeningFigures TypedOpeningBalance(double startBalance) { return {startBalance, 0, 0}; }

OpeningFigures StoredOpeningFigures(double startBalance, double charges, double credits) {
  return {RoundAmount(startBalance), charges, HeldCredits(credits)};
}

int ReserveAddressRecord(ClientFiles& clientFiles) {
  const AddressHandOut handOut = HandOutAddressRecord(clientFiles, clientFiles.key.topRecord);
  if (handOut.reused) clientFiles.files.Sync(handle::kAddress);
  return handOut.recordNo;
}

bool NewClientBatch::KeyFileFull() const {
  return clientFiles_.key.topRecord + static_cast<int>(pending_.size()) > kLastAddingTopRecord;
}

void NewClientBatch::Reserve(std::size_t clients) {
  clients = std::min<std::size_t>(clients, NameIndex::kAddingLimit);
  pending_.reserve(clients);
  keyRecords_.reserve(clients * kKeyRecordLength);
}

int NewClientBatch::ReserveAddress() {
  const AddressHandOut handOut = addresses_.HandOut(clientFiles_.key.topRecord);
  if (handOut.reused) reusedAddresses_.insert(handOut.recordNo);
  return handOut.recordNo;
}

void NewClientBatch::Add(const NewClient& client) {
  if (client.addressLines && reusedAddresses_.contains(client.addressRecordNo)) {
    waitingLines_.emplace_back(client.addressRecordNo, *client.addressLines);
  } else if (client.addressLines) {
    WriteAddressLines(clientFiles_, client.addressRecordNo, *client.addressLines);
  }
  // Every field is given, no summary record yet: nothing of a key record
  // read before (the base client of a shared address) carries over.
  KeyRecordFields key;
  key.billingName = client.billingName;
  key.addressRecordNo = client.addressRecordNo;
  key.reLine = client.reLine;
  key.ageingRecordNo = HandOutAgeingRecord();
  key.rateVersion = client.rateVersion;
  EncodeKeyRecord(key, keyRecords_);
  pending_.push_back({key.ageingRecordNo, client.figures});
}

// As AllocateAgeingRecord hands it out, the header's last record read from
// the file once for the batch; the counts are written in Finish.
int NewClientBatch::HandOutAgeingRecord() {
  AgeingState& ageing = clientFiles_.ageing;
  if (!ageingHeaderRead_) {
    FileTable& files = clientFiles_.files;
    files.ReadRecord(handle::kAgeing, 1);
    ageing.lastUsedRecord = DecodeAgeingHeader(files.Buffer(handle::kAgeing)).lastUsedRecord;
    ageingHeaderRead_ = true;
  }
  const int recordNo = ++ageing.lastUsedRecord;
  ++ageing.inUseCount;
  return recordNo;
}

// The header counting every record handed out, and the zero-filled record
// after the last, ready before anyone asks for it; nothing while the header
// is not set up.
void NewClientBatch::WriteAgeingCounts() {
  const AgeingState& ageing = clientFiles_.ageing;
  FileTable& files = clientFiles_.files;
  files.ReadRecord(handle::kAgeing, 1);
  SetAgeingNumber(clientFiles_, handle::kAgeing, ageing_field::kLastUsedRecord, ageing.lastUsedRecord);
  SetAgeingNumber(clientFiles_, handle::kAgeing, ageing_field::kInUseCount, ageing.inUseCount);
  if (ageing.lastUsedRecord < kFirstClientAgeingRecord) return;
  files.WriteRecord(handle::kAgeing, 1);
  ZeroAgeingBuffer(clientFiles_, handle::kAgeing);
  files.WriteRecord(handle::kAgeing, ageing.lastUsedRecord + 1);
}

void NewClientBatch::Finish() {
  addresses_.WriteCounts();
  if (pending_.empty()) return;
  FileTable& files = clientFiles_.files;
  WriteAgeingCounts();
  if (!waitingLines_.empty()) {
    files.Sync(handle::kAddress);
    for (const auto& [recordNo, lines] : waitingLines_) WriteAddressLines(clientFiles_, recordNo, lines);
    waitingLines_.clear();
  }
  files.Sync(handle::kAgeing);
  for (const Pending& client : pending_) WriteFigures(clientFiles_, client.ageingRecordNo, client.figures);
  AppendKeyRecords(clientFiles_, keyRecords_);
  counted_ = true;
  pending_.clear();
  keyRecords_.clear();
  files.SyncChanged();
}

}  // namespace custaddr
