#pragma once

#include <array>
#include <string>

namespace custaddr {

// The client being looked at, for the whole run; the name search leaves its
// result in currentPosition.
struct BrowseState {
  int currentPosition = 0;       // position in the name index
  int currentKeyRecord = 0;      // that entry's key record
  int currentAddressRecord = 0;  // the key record's addressRecordNo
  int currentAgeingRecord = 0;   // the key record's ageingRecordNo; below 3: none
  int lastShownPosition = 0;     // the position before the one where the last browse completed
  std::string shownNameLine;
  std::array<std::string, 4> shownAddressLines;
  std::string shownReLine;
  std::string shownRateVersion;
};

}  // namespace custaddr
