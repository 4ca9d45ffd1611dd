#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace custaddr {

// One field of a fixed-length record: where it lies and what it holds. Each
// record file's table of these, beside its code, is both the documentation of
// its bytes and the definition of its fields; fields are numbered from 1 in
// table order.
struct FieldLayout {
  std::size_t offset;
  std::size_t width;
  std::string_view record;  // what the field holds in the records from 2 on
  std::string_view header;  // what it holds in record 1
};

// True when the fields follow one another from byte 0 without a gap and end
// exactly at the end of the record.
constexpr bool FieldsFillRecord(std::span<const FieldLayout> fields, std::size_t recordLength) {
  std::size_t offset = 0;
  for (const FieldLayout& field : fields) {
    if (field.offset != offset) return false;
    offset += field.width;
  }
  return offset == recordLength;
}

// The width of field fieldNo (counted from 1).
constexpr std::size_t FieldWidth(std::span<const FieldLayout> fields, int fieldNo) {
  return fields[static_cast<std::size_t>(fieldNo - 1)].width;
}

// Field fieldNo (from 1) of a whole record laid out as `layout` says.
inline std::string_view FieldOf(std::string_view record, std::span<const FieldLayout> layout, int fieldNo) {
  const FieldLayout& field = layout[static_cast<std::size_t>(fieldNo - 1)];
  return record.substr(field.offset, field.width);
}

// Where field fieldNo (from 1) begins in a record being built whole.
inline char* FieldStart(std::span<char> record, std::span<const FieldLayout> layout, int fieldNo) {
  return record.data() + layout[static_cast<std::size_t>(fieldNo - 1)].offset;
}

// A text into field fieldNo (from 1) of a record being built whole that holds
// blanks there: its bytes, cut to the field's width.
inline void PutTextField(std::span<char> record, std::span<const FieldLayout> layout, int fieldNo,
                         std::string_view text) {
  text.copy(FieldStart(record, layout, fieldNo), FieldWidth(layout, fieldNo));
}

// Record `index` (0 for the first) of a block of whole records read at once.
inline std::string_view RecordOfBlock(std::string_view records, std::size_t recordLength, long index) {
  return records.substr(recordLength * static_cast<std::size_t>(index), recordLength);
}

inline std::vector<std::size_t> FieldWidths(std::span<const FieldLayout> fields) {
  std::vector<std::size_t> widths;
  for (const FieldLayout& field : fields) widths.push_back(field.width);
  return widths;
}

}  // namespace custaddr
