#pragma once

#include <array>
#include <cassert>
#include <string>

namespace custaddr {

// The adding dialogue's working data for one billing name, set up afresh at
// every billing-name prompt and kept here between the dialogue's steps.
struct AddState {
  // The five lines of the address record as they will be written.
  struct AddressRecord {
    std::string name;
    std::string address1;
    std::string address2;
    std::string address3;
    std::string address4;

    // Line 1 (the name) to 5 (address4), in the order of the record's fields.
    std::string& Line(int lineNo);
  };
  // What the entry screen fills of the new key record; its other fields are
  // set as it is written.
  struct KeyRecord {
    std::string reLine;
    std::string rateVersion;
  };

  std::string newBillingName;  // normalised, padded with blanks to 12
  int targetAddressRecord = 0;
  AddressRecord newAddress;
  KeyRecord newKeyRecord;
  // What entry lines 1 to 6 show (lineTexts[0] is line 1): a single blank
  // until the line is entered.
  std::array<std::string, 6> lineTexts;
  double openingBalance = 0;
  std::string rateText;  // entry line 8 as shown
  int lastEntryNo = 0;   // the entry prompted last; RETURN prompts the next
  bool firstEntry = false;
};

inline std::string& AddState::AddressRecord::Line(int lineNo) {
  switch (lineNo) {
    case 1:
      return name;
    case 2:
      return address1;
    case 3:
      return address2;
    case 4:
      return address3;
    default:
      assert(lineNo == 5 && "an address record has five lines");
      return address4;
  }
}

}  // namespace custaddr
