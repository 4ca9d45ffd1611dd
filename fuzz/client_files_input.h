#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace custaddr::fuzz {

// One fuzz input: DISKDRVE and the four client files of billing code FZ.
// As bytes: the lengths of DISKDRVE, FZ.ADD, FZ.KEY and FZ.SUM as four
// little-endian 16-bit numbers, then those files, then FZ.AGE to the end.
// Any bytes decode: a length beyond what is left takes what is left.
struct ClientFilesInput {
  std::string diskDrive;
  std::string address;
  std::string key;
  std::string summary;
  std::string ageing;

  static ClientFilesInput Decode(std::string_view bytes);
  std::string Encode() const;
};

// Opens FZ from the command line on these files in a temporary folder, shows
// every entry in name order with its balance screen, goes back to the module
// menu and leaves through X (the sort and the key-file rewrite). Whatever the
// bytes, the run must end by itself, and every error must reach the error trap.
void RunClientFilesInput(const ClientFilesInput& input);

// Well-formed and slightly damaged billing codes to start mutating from.
std::vector<ClientFilesInput> SeedInputs();

}  // namespace custaddr::fuzz
