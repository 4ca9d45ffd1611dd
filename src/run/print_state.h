#pragma once

#include <string>

namespace custaddr {

// The state of the printing dialogues; one set for the run, never stored.
struct PrintState {
  bool pausePerPage = false;  // choices O and P: the change-paper pause after every page
  std::string printoutForm;   // "E" everything, "O" only the address
  int pageNumber = 0;         // pages finished in the current printout
  int namesOnPage = 0;        // billing-name printout
  int clientsOnPage = 0;      // address printout, form E
  int linesOnPage = 0;        // address printout, form O
  std::string lastAbortKey;   // the key taken by the latest abort check or change-paper pause
};

}  // namespace custaddr
