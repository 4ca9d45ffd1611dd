#pragma once

#include <cstddef>

#include "run/module.h"

namespace custaddr {

// The summary file, ".SUM" on handle 8, records of 114 bytes, written by the
// sibling programs. This module changes only two fields and writes every
// other byte back as it read it:
//
//   offset  width  field
//        0     12  1
//       12      8  2: in the header, " 1" once a new key file is opened
//       20  11 x 8  3..13
//      108      4  14
//      112      2  15: voidMark, 16-bit; 32000 once the record's billing name is removed
inline constexpr std::size_t kSummaryRecordLength = 114;

namespace summary_field {
inline constexpr int kField2 = 2;
inline constexpr int kVoidMark = 15;
}  // namespace summary_field

// Closes handle 8 and opens the summary file there, creating an empty one when missing.
void OpenSummaryFile(Module& module);

}  // namespace custaddr
