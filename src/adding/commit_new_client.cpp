#include "adding/commit_new_client.h"

#include "ageing/new_clients.h"
#include "run/locations.h"

namespace custaddr {

void CommitNewClient(Module& module) {
  module.location = location::kCommitNewClient;
  const AddState& add = module.addState;
  NewClient client;
  client.billingName = add.newBillingName;
  client.addressRecordNo = add.targetAddressRecord;
  // A shared address is written too: what the entry screen changed in its
  // lines shows under the base client as well.
  client.addressLines = {add.newAddress.name, add.newAddress.address1, add.newAddress.address2,
                         add.newAddress.address3, add.newAddress.address4};
  client.reLine = add.newKeyRecord.reLine;
  client.rateVersion = add.newKeyRecord.rateVersion;
  client.figures = TypedOpeningBalance(add.openingBalance);
  NewClientBatch batch(module.clientFiles);
  batch.Add(client);
  batch.Finish();
}

}  // namespace custaddr
