#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace custaddr {

// The character set of a file to import, as the import reads it.
struct FileEncoding {
  // The iconv name of the character set of the file's bytes; empty for UTF-8.
  std::string charset;
  // Bytes to skip at the start: a byte-order mark.
  std::size_t markLength = 0;
  // What standard error says about it, once: a file that is not UTF-8 read
  // as Windows-1252.
  std::optional<std::string> note;
};

// How to read the bytes of a file: with `named` (an iconv name, from
// --encoding) as that character set; else UTF-8 after a UTF-8 byte-order
// mark, UTF-16 after a UTF-16 one, UTF-8 when the bytes are valid UTF-8, and
// Windows-1252 (what spreadsheets on Windows save as plain CSV) when they
// are not.
FileEncoding DetectEncoding(std::string_view bytes, const std::optional<std::string>& named = std::nullopt);

// Whether iconv can read a character set of that name.
bool IsKnownCharset(const std::string& charset);

// Bytes of `charset` (an iconv name) as UTF-8; a byte the set has no
// character for becomes U+FFFD, counted in `unreadable` when given.
std::string ConvertToUtf8(std::string_view bytes, const std::string& charset, int* unreadable = nullptr);

// The bytes of a file as UTF-8, by DetectEncoding: a view of `bytes`, past
// a byte-order mark, where they are UTF-8 already, else of their conversion,
// which `converted` holds. The note (and a count of bytes that are no
// character of a named set) goes to `note`.
std::string_view FileTextAsUtf8(std::string_view bytes, const std::optional<std::string>& named,
                                std::optional<std::string>& note, std::string& converted);

// Whether the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace custaddr
