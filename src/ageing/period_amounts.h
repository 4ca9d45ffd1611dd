#pragma once

#include <string_view>

#include "records/client_files.h"

namespace custaddr {

// The amounts of the client being looked at for the current period.
struct PeriodAmounts {
  double startBalance = 0.0;
  double charges = 0.0;
  double credits = 0.0;  // negative or zero
  double totalDue = 0.0;

  // Added in this order, as every screen and printout shows the total.
  void ComputeTotalDue() { totalDue = charges + startBalance + credits; }
};

// A whole client record's amounts for `period` (outside 1..4: period 1), the
// total due computed.
PeriodAmounts DecodePeriodAmounts(std::string_view record, int period);

// The amounts of a client (its key record and ageing record numbers) for the
// current period. A period outside 1..4 is taken as 1 and kept so. A client
// without an ageing record (number below 3) is handed the next one first: its
// key record is written with the new number, and ageingRecord gets it.

// Fills the amounts from the client's ageing record; a client that had none reads 0.
void LoadPeriodAmounts(ClientFiles& client, int keyRecord, int& ageingRecord, PeriodAmounts& amounts);
// Writes startBalance, charges and credits into the current period's fields
// of the client's ageing record, the other periods' fields as read, and
// recomputes totalDue.
void StorePeriodAmounts(ClientFiles& client, int keyRecord, int& ageingRecord, PeriodAmounts& amounts);

}  // namespace custaddr
