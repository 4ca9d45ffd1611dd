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
    module.files.SetField(handle::kAddress, fieldNo, add.newAddress.Line(fieldNo));
  }
  module.files.WriteRecord(handle::kAddress, add.targetAddressRecord);
}

// The whole key buffer is set, so nothing of the key record read last (the
// base client of a shared address) carries over.
void FillNewKeyRecord(Module& module) {
  const AddState& add = module.addState;
  FileTable& files = module.files;
  files.SetField(handle::kKey, key_field::kBillingName, add.newBillingName);
  files.SetField(handle::kKey, key_field::kAddressRecordNo, EncodeInt16(add.targetAddressRecord));
  for (int period = 1; period <= 4; ++period)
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
  const int period = module.ageing.currentPeriod;
  ZeroAgeingBuffer(module, handle::kAgeing);
  module.files.SetField(handle::kAgeing, StartBalanceField(period),
                        EncodeDouble(module.addState.openingBalance));
  module.files.SetField(handle::kAgeing, ChargesField(period), EncodeDouble(0));
  module.files.SetField(handle::kAgeing, CreditsField(period), EncodeDouble(0));
  module.files.WriteRecord(handle::kAgeing, ageingRecordNo);
}

}  // namespace

void CommitNewClient(Module& module) {
  module.location = location::kCommitNewClient;
  WriteNewAddress(module);
  FillNewKeyRecord(module);
  WriteOpeningBalance(module, AllocateAgeingRecord(module));
  AppendKeyRecord(module);
}

}  // namespace custaddr
