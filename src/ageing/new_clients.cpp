#include "ageing/new_clients.h"

#include "ageing/ageing_file.h"
#include "files/encoding.h"
#include "records/address_file.h"
#include "records/amount_rounding.h"
#include "records/key_file.h"

namespace custaddr {

namespace {

void WriteAddressLines(ClientFiles& clientFiles, int recordNo, const std::array<std::string, 5>& lines) {
  FileTable& files = clientFiles.files;
  for (int fieldNo = address_field::kName; fieldNo <= address_field::kAddress4; ++fieldNo)
    files.SetField(handle::kAddress, fieldNo, lines[static_cast<std::size_t>(fieldNo - 1)]);
  files.WriteRecord(handle::kAddress, recordNo);
}

// The whole key buffer is set, so nothing of the key record read last (the
// base client of a shared address) carries over.
void FillKeyRecord(ClientFiles& clientFiles, const NewClient& client) {
  FileTable& files = clientFiles.files;
  files.SetField(handle::kKey, key_field::kBillingName, client.billingName);
  files.SetField(handle::kKey, key_field::kAddressRecordNo, EncodeInt16(client.addressRecordNo));
  SetSummaryPointers(clientFiles, 0);
  files.SetField(handle::kKey, key_field::kReLine, client.reLine);
  files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(0));
  files.SetField(handle::kKey, key_field::kRateVersion, client.rateVersion);
}

// The record is written from zero bytes whatever the file held there; a
// number below 3 (an ageing header not set up) is no client record and is
// left alone.
void WriteFigures(ClientFiles& clientFiles, int ageingRecordNo, const OpeningFigures& figures) {
  if (ageingRecordNo < kFirstClientAgeingRecord) return;
  const int period = PeriodInForce(clientFiles.ageing.currentPeriod);
  FileTable& files = clientFiles.files;
  ZeroAgeingBuffer(clientFiles, handle::kAgeing);
  files.SetField(handle::kAgeing, StartBalanceField(period), EncodeDouble(figures.startBalance));
  files.SetField(handle::kAgeing, ChargesField(period), EncodeDouble(figures.charges));
  files.SetField(handle::kAgeing, CreditsField(period), EncodeDouble(figures.credits));
  files.WriteRecord(handle::kAgeing, ageingRecordNo);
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
  FillKeyRecord(clientFiles_, client);
  // The hand-out puts the record's number into the key buffer.
  const int ageingRecordNo = AllocateAgeingRecord(clientFiles_);
  pending_.push_back({std::string(clientFiles_.files.Buffer(handle::kKey)), ageingRecordNo, client.figures});
}

void NewClientBatch::Finish() {
  if (pending_.empty()) return;
  FileTable& files = clientFiles_.files;
  if (!waitingLines_.empty()) {
    files.Sync(handle::kAddress);
    for (const auto& [recordNo, lines] : waitingLines_) WriteAddressLines(clientFiles_, recordNo, lines);
    waitingLines_.clear();
  }
  files.Sync(handle::kAgeing);
  for (const Pending& client : pending_) WriteFigures(clientFiles_, client.ageingRecordNo, client.figures);
  std::vector<std::string> keyRecords;
  keyRecords.reserve(pending_.size());
  for (const Pending& client : pending_) keyRecords.push_back(client.keyRecord);
  AppendKeyRecords(clientFiles_, keyRecords);
  counted_ = true;
  pending_.clear();
  files.SyncChanged();
}

}  // namespace custaddr
