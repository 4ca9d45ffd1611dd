#include "records/record_bytes.h"

#include "console/text.h"
#include "files/encoding.h"

namespace custaddr {

namespace {

std::string_view KeyField(std::string_view record, int fieldNo) {
  return FieldOf(record, kKeyLayout, fieldNo);
}
std::string_view AddressField(std::string_view record, int fieldNo) {
  return FieldOf(record, kAddressLayout, fieldNo);
}

}  // namespace

int HeaderNumber(std::string_view numberText) { return RoundToInt(TextToNumber(numberText)); }

KeyHeaderFields DecodeKeyHeader(std::string_view record) {
  return {HeaderNumber(KeyField(record, key_field::kRecordsInUse)),
          DecodeInt16(KeyField(record, key_field::kTopRecord)),
          KeyField(record, key_field::kSortFlag).front()};
}

KeyRecordFields DecodeKeyRecord(std::string_view record) {
  KeyRecordFields fields;
  fields.billingName = KeyField(record, key_field::kBillingName);
  fields.addressRecordNo = DecodeInt16(KeyField(record, key_field::kAddressRecordNo));
  for (int period = 1; period <= 4; ++period) {
    fields.summaryRecordNos[static_cast<std::size_t>(period - 1)] =
        DecodeInt16(KeyField(record, SummaryRecordNoField(period)));
  }
  fields.reLine = KeyField(record, key_field::kReLine);
  fields.ageingRecordNo = DecodeInt16(KeyField(record, key_field::kAgeingRecordNo));
  fields.rateVersion = KeyField(record, key_field::kRateVersion);
  return fields;
}

AddressHeaderFields DecodeAddressHeader(std::string_view record) {
  return {HeaderNumber(AddressField(record, address_field::kTopRecord)),
          HeaderNumber(AddressField(record, address_field::kAddressCount))};
}

AddressRecordFields DecodeAddressRecord(std::string_view record) {
  return {AddressField(record, address_field::kName),
          {AddressField(record, address_field::kAddress1), AddressField(record, address_field::kAddress2),
           AddressField(record, address_field::kAddress3), AddressField(record, address_field::kAddress4)}};
}

}  // namespace custaddr
