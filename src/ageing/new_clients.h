#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/address_file.h"
#include "records/client_files.h"

namespace custaddr {

// The one writer of new clients: the adding dialogue commits a batch of one,
// the import a batch of all the clients of its file, the demo one per client.
//
// The order of the writes, and what lasts before what:
//   Add, for each client:
//     1. its address lines, into the record reserved for it (ReserveAddressRecord
//        or the batch's ReserveAddress) or into the one it shares, where it
//        brings lines of its own; the lines of a removed record the batch
//        handed out again wait for Finish;
//     2. the ageing hand-out: the client's ageing record is counted.
//   Finish:
//     2a. one write of the address header counts the records handed out,
//        one of the ageing header the ageing records, and the zero-filled
//        ageing record after the last is written;
//     2b. the address header counting the removed records handed out again
//        lasts, then their lines are written;
//     3. every hand-out lasts before any client's figures are written, so
//        figures never stand in the record the next client is to be given;
//     4. each client's opening figures, into its ageing record;
//     5. each client's key record, after the key file's last;
//     6. everything written lasts (the names of files made new included)
//        before the key header counts it: until then no stored client leads
//        to anything written here;
//     7. the names go to the end of the name index, and one key header write
//        counts them all and marks the key file unsorted;
//     8. that write lasts before Finish returns.
// A cut anywhere leaves every client stored before as it was, and the batch's
// clients all there or all absent.

// The figures of the current period a new client starts with.
struct OpeningFigures {
  double startBalance = 0;
  double charges = 0;
  double credits = 0;
};
// The adding dialogue's: the start balance of entry 7 as typed, nothing
// charged or credited.
OpeningFigures TypedOpeningBalance(double startBalance);
// The import's, as the balance screen stores each figure: the start balance
// rounded to cents, the charges as given, the credits held negative.
OpeningFigures StoredOpeningFigures(double startBalance, double charges, double credits);

struct NewClient {
  std::string billingName;  // normalised, padded to 12
  // Reserved with ReserveAddressRecord, or the record of the client whose
  // address it shares.
  int addressRecordNo = 0;
  // The name line and the four address lines, written into addressRecordNo;
  // none: a shared record stays as it is.
  std::optional<std::array<std::string, 5>> addressLines;
  std::string reLine;
  std::string rateVersion;
  OpeningFigures figures;
};

// An address record of a new client's own: the lowest-numbered removed one,
// or one appended (the header aligned with the key file's topRecord first).
// The address header counts it at once; a removed record handed out again
// lasts counted before anyone writes its lines, which would otherwise read
// as an address in use that the header leaves out. kNoAddressRecord, with
// nothing written, when the file has no record left.
int ReserveAddressRecord(ClientFiles& clientFiles);

class NewClientBatch {
 public:
  explicit NewClientBatch(ClientFiles& clientFiles) : clientFiles_(clientFiles) {}

  // Whether the key file has room for one more name (999 at most).
  bool KeyFileFull() const;
  // Room for that many clients (as many as the key file takes at most), so
  // the batch's lists grow only once.
  void Reserve(std::size_t clients);
  // An address record of a new client's own, as ReserveAddressRecord hands
  // it out, for many clients in one pass over the removed records and with
  // one flush of the header that counts the removed ones handed out again,
  // in Finish, before their lines are written.
  int ReserveAddress();
  // Steps 1 and 2 for the client; its key record waits for Finish.
  void Add(const NewClient& client);
  // Steps 3 to 8; nothing when no client was added.
  void Finish();
  // The key header counting the clients was written (though a failed flush
  // after it may not have made it last).
  bool Counted() const { return counted_; }

 private:
  struct Pending {
    int ageingRecordNo = 0;
    OpeningFigures figures;
  };

  int HandOutAgeingRecord();
  void WriteAgeingCounts();

  ClientFiles& clientFiles_;
  AddressRecordAllocator addresses_{clientFiles_};
  bool ageingHeaderRead_ = false;
  std::set<int> reusedAddresses_;  // handed out again here, their lines not yet written
  std::vector<std::pair<int, std::array<std::string, 5>>> waitingLines_;
  std::vector<Pending> pending_;
  // The key records of the pending clients, back to back.
  std::string keyRecords_;
  bool counted_ = false;
};

}  // namespace custaddr
