#pragma once

#include <cstddef>

#include "records/client_files.h"
#include "records/record_layout.h"

namespace custaddr {

// The summary file, ".SUM" on handle 8, records of 114 bytes, written by the
// sibling programs. This module changes only two fields and writes every
// other byte back as it read it.
inline constexpr std::size_t kSummaryRecordLength = 114;

inline constexpr FieldLayout kSummaryLayout[] = {
    // offset, width, summary record, header
    {0, 12, "field 1", "field 1"},
    {12, 8, "field 2", "field 2: \" 1\" once a new key file is opened"},
    {20, 8, "field 3", "field 3"},
    {28, 8, "field 4", "field 4"},
    {36, 8, "field 5", "field 5"},
    {44, 8, "field 6", "field 6"},
    {52, 8, "field 7", "field 7"},
    {60, 8, "field 8", "field 8"},
    {68, 8, "field 9", "field 9"},
    {76, 8, "field 10", "field 10"},
    {84, 8, "field 11", "field 11"},
    {92, 8, "field 12", "field 12"},
    {100, 8, "field 13", "field 13"},
    {108, 4, "field 14", "field 14"},
    {112, 2, "voidMark, 16-bit: 32000 once the billing name is removed", "field 15"},
};
static_assert(FieldsFillRecord(kSummaryLayout, kSummaryRecordLength));

namespace summary_field {
inline constexpr int kField2 = 2;
inline constexpr int kVoidMark = 15;
}  // namespace summary_field

// Closes handle 8 and opens the summary file there, creating an empty one when missing.
void OpenSummaryFile(ClientFiles& clientFiles);

}  // namespace custaddr
