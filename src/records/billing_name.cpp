#include "records/billing_name.h"

#include "text/text.h"

namespace custaddr {

bool BillingNameTooLong(std::string_view typed) { return typed.size() > kBillingNameWidth; }

std::string PaddedBillingName(std::string_view text) {
  std::string name(text);
  name.resize(kBillingNameWidth, ' ');
  return name;
}

std::string NormalisedBillingName(std::string_view typed) {
  std::string name = NormaliseInput(typed);
  name.resize(kBillingNameWidth, ' ');
  return name;
}

bool IsNormalisedBillingName(std::string_view name) { return NormalisedBillingName(name) == name; }

bool MarksRemovedName(std::string_view billingName) { return billingName == kRemovalMarker; }

}  // namespace custaddr
