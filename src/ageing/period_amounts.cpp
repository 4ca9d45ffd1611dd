#include "ageing/period_amounts.h"

#include "ageing/ageing_file.h"
#include "files/encoding.h"
#include "records/key_file.h"

namespace custaddr {

namespace {

int CurrentPeriod(ClientFiles& clientFiles) {
  int& period = clientFiles.ageing.currentPeriod;
  period = PeriodInForce(period);
  return period;
}

bool HasAgeingRecord(int ageingRecord) { return ageingRecord >= kFirstClientAgeingRecord; }

// Gives the client the next ageing record, with zero amounts in the current
// period. When the header hands out none, nothing is written.
void GiveAgeingRecord(ClientFiles& clientFiles, int keyRecord, int& ageingRecord) {
  FileTable& files = clientFiles.files;
  const int recordNo = AllocateAgeingRecord(clientFiles);
  if (recordNo < kFirstClientAgeingRecord) return;
  // The header that hands the record out lasts before the key record leads
  // to it: a power cut never leaves a client whose record the next one would
  // be given too.
  files.Sync(handle::kAgeing);

  files.ReadRecord(handle::kKey, keyRecord);
  files.SetField(handle::kKey, key_field::kAgeingRecordNo, EncodeInt16(recordNo));
  files.WriteRecord(handle::kKey, keyRecord);
  ageingRecord = recordNo;

  const int period = CurrentPeriod(clientFiles);
  files.ReadRecord(handle::kAgeing, recordNo);
  for (const int fieldNo : {StartBalanceField(period), ChargesField(period), CreditsField(period)})
    files.SetField(handle::kAgeing, fieldNo, EncodeDouble(0.0));
  files.WriteRecord(handle::kAgeing, recordNo);
  // The flush at the step's end or the next key wait takes both files at
  // once, in either order: the record
  // handed out reads as zero already (each hand-out clears the next one), so
  // the key record may last without the zero figures, or the figures without
  // the key record leading to them.
}

}  // namespace

PeriodAmounts DecodePeriodAmounts(std::string_view record, int period) {
  period = PeriodInForce(period);
  PeriodAmounts amounts;
  amounts.startBalance = AgeingAmount(record, StartBalanceField(period));
  amounts.charges = AgeingAmount(record, ChargesField(period));
  amounts.credits = AgeingAmount(record, CreditsField(period));
  amounts.ComputeTotalDue();
  return amounts;
}

void LoadPeriodAmounts(ClientFiles& clientFiles, int keyRecord, int& ageingRecord, PeriodAmounts& amounts) {
  if (!HasAgeingRecord(ageingRecord)) {
    GiveAgeingRecord(clientFiles, keyRecord, ageingRecord);
    amounts = {};
    return;
  }
  const int period = CurrentPeriod(clientFiles);
  FileTable& files = clientFiles.files;
  files.ReadRecord(handle::kAgeing, ageingRecord);
  amounts = DecodePeriodAmounts(files.Buffer(handle::kAgeing), period);
}

void StorePeriodAmounts(ClientFiles& clientFiles, int keyRecord, int& ageingRecord, PeriodAmounts& amounts) {
  if (!HasAgeingRecord(ageingRecord)) GiveAgeingRecord(clientFiles, keyRecord, ageingRecord);
  // Records 1 and 2 hold the header and the dates: a client that still has
  // no record of its own keeps its amounts on the screen only.
  if (HasAgeingRecord(ageingRecord)) {
    const int period = CurrentPeriod(clientFiles);
    const int recordNo = ageingRecord;
    FileTable& files = clientFiles.files;
    files.ReadRecord(handle::kAgeing, recordNo);
    files.SetField(handle::kAgeing, StartBalanceField(period), EncodeDouble(amounts.startBalance));
    files.SetField(handle::kAgeing, ChargesField(period), EncodeDouble(amounts.charges));
    files.SetField(handle::kAgeing, CreditsField(period), EncodeDouble(amounts.credits));
    files.WriteRecord(handle::kAgeing, recordNo);
    // One record of one file, after the hand-out has lasted: no order to keep.
    files.Sync(handle::kAgeing);
  }
  amounts.ComputeTotalDue();
}

}  // namespace custaddr
