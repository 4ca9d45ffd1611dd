#pragma once

#include <string>
#include <string_view>

namespace custaddr::fuzz {

// One input of the import readers' fuzz target: its first byte picks the
// reader (even: CSV, odd: vCard), the rest is the file. The reader runs with
// a stored-name test that takes every name beginning with "S" as stored, and
// what it gives must hold to the adding dialogue's widths; a fault of that
// kind aborts with a message, as a sanitizer does.
void RunImportReadersInput(std::string_view input);

// Seed inputs: client lists and address books of the kinds the readers take.
std::string ImportSeed(int which);
inline constexpr int kImportSeeds = 6;

}  // namespace custaddr::fuzz
