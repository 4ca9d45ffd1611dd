#include "adding/commit_new_client.h"

#include "ageing/ageing_file.h"
#include "files/encoding.h"
#include "records/address_file.h"
#include "records/key_file.h"
#include "run/locations.h"

namespace custaddr {

namespace {

void WriteNewAddress(Module& module) {
  AddState& add = module.addState;
  for (int fieldNo = address_field::kName; fieldNo <= address_field::kAddress4; ++fieldNo) {
    module.clientFiles.files.SetField(handle::kAddress, fieldNo, add.newAddress.Line(fieldNo));
  }
  module.clientFiles.files.WriteRecord(handle::kAddress, add.targetAddressRecord);
}

// The whole key buffer is set, so nothing of the key record read last (the
// base client of a shared address) carries over.
void FillNewKeyRecord(Module& module) {
  const AddState& add = module.addState;
  FileTable& files = module.clientFiles.files;
  files.SetField(handle::kKey, key_field::kBillingName, add.newBillingName);
  files.SetField(handle::kKey, key_field::kAddressRecordNo, EncodeInt16(add.targetAddressRecord));
  for (int period = 1; period <= kPeriodCount; ++period)
    files.SetField(handle::kKey, SummaryRecordNoField(period), EncodeInt16(0));
  files.SetField(handle::kKey, key_field::kReLine, add.newKeyRecord.reLine);
  files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(0));
  files.SetField(handle::kKey, key_field::kRateVersion, add.newKeyRecord.rateVersion);
}

// The record is written from zero bytes whatever the file held there; a
// number below 3 (an ageing header not set up) is no client record and is
// left alone.
void WriteOpeningBalance(Module& module, int ageingRecordNo) {
  if (ageingRecordNo < kFirstClientAgeingRecord) return;
  const int period = module.clientFiles.ageing.currentPeriod;
  ZeroAgeingBuffer(module.clientFiles, handle::kAgeing);
  module.clientFiles.files.SetField(handle::kAgeing, StartBalanceField(period),
                                    EncodeDouble(module.addState.openingBalance));
  module.clientFiles.files.SetField(handle::kAgeing, ChargesField(period), EncodeDouble(0));
  module.clientFiles.files.SetField(handle::kAgeing, CreditsField(period), EncodeDouble(0));
  module.clientFiles.files.WriteRecord(handle::kAgeing, ageingRecordNo);
}

}  // namespace

void CommitNewClient(Module& module) {
  module.location = location::kCommitNewClient;
  WriteNewAddress(module);
  FillNewKeyRecord(module);
  const int ageingRecordNo = AllocateAgeingRecord(module.clientFiles);
  // The hand-out lasts before the record gets the client's figures: they
  // never stand in the record the next client is to be given.
  module.clientFiles.files.Sync(handle::kAgeing);
  WriteOpeningBalance(module, ageingRecordNo);
  // The address, the figures and the ageing header that hands them out last
  // before a key record leads to them: a power cut never leaves a client
  // whose ageing record the next client would be given too.
  module.clientFiles.files.Sync(handle::kAddress);
  module.clientFiles.files.Sync(handle::kAgeing);
  AppendKeyRecord(module.clientFiles);
  // Last, the key header that counts the new client.
  module.clientFiles.files.Sync(handle::kKey);
}

}  // namespace custaddr
