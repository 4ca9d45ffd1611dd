#pragma once

#include <string>
#include <string_view>

namespace custaddr {

// Marks a removed billing name in its key record and index entry, and a
// removed address record at the start of its name line.
inline constexpr std::string_view kRemovalMarker = "||||||||.|||";
inline constexpr int kBillingNameWidth = 12;

// Whether a typed billing name is longer than the field, counted as typed:
// blanks count here and are dropped only afterwards.
bool BillingNameTooLong(std::string_view typed);

// The text cut or padded with blanks to 12 characters, as the key record's
// field holds it; nothing else changes.
std::string PaddedBillingName(std::string_view text);

// A typed billing name as it is stored and compared: "a".."z" in capitals,
// every character below code 33 dropped, padded with blanks to 12.
std::string NormalisedBillingName(std::string_view typed);

// Whether a 12-character name is in the form NormalisedBillingName gives, as
// every name the adding and changing dialogues store is.
bool IsNormalisedBillingName(std::string_view name);

// Every removed entry carries the removal marker as its name, so the marker
// counts as taken even where no removed entry is: a client stored under it
// would read as removed.
bool MarksRemovedName(std::string_view billingName);

}  // namespace custaddr
