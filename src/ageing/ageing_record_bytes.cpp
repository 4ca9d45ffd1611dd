#include "ageing/ageing_record_bytes.h"

#include "records/record_bytes.h"

namespace custaddr {

AgeingHeaderFields DecodeAgeingHeader(std::string_view record) {
  return {HeaderNumber(AgeingField(record, ageing_field::kLastUsedRecord)),
          HeaderNumber(AgeingField(record, ageing_field::kInUseCount)),
          HeaderNumber(AgeingField(record, ageing_field::kCurrentPeriod))};
}

PeriodAmounts DecodePeriodAmounts(std::string_view record, int period) {
  period = PeriodInForce(period);
  PeriodAmounts amounts;
  amounts.startBalance = AgeingAmount(record, StartBalanceField(period));
  amounts.charges = AgeingAmount(record, ChargesField(period));
  amounts.credits = AgeingAmount(record, CreditsField(period));
  amounts.ComputeTotalDue();
  return amounts;
}

}  // namespace custaddr
