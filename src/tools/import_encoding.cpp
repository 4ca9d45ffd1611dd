/*
 * Finds which character set a file's bytes are in and turns them into UTF-8 through iconv.
 * FileTextAsUtf8 runs the whole path: DetectEncoding picks the set and the length of the mark, the
 * mark is cut off, and ConvertToUtf8 runs only when a set is named, so an empty charset means the
 * bytes pass through uncopied. Nothing is shared between calls, as each conversion opens and
 * closes its own iconv handle.
 */
#include "tools/import_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/cp437.h"

namespace custaddr {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// One iconv conversion to UTF-8, closed when it goes.
class Utf8Converter {
 public:
  explicit Utf8Converter(const std::string& charset) : handle_(iconv_open("UTF-8", charset.c_str())) {}
  ~Utf8Converter() {
    if (Valid()) iconv_close(handle_);
  }
  // A copy would hold the same handle, and iconv_close would run on it twice.
  Utf8Converter(const Utf8Converter&) = delete;
  Utf8Converter& operator=(const Utf8Converter&) = delete;

  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Needs a Valid() handle. `unreadable` is added to, not reset, so the caller starts it at zero.
  std::string Convert(std::string_view text, int& unreadable) const {
    std::string in(text);
    std::string utf8;
    utf8.reserve(text.size() + text.size() / 4);
    char* inAt = in.data();
    std::size_t inLeft = in.size();
    std::string chunk(4096, '\0');
    while (inLeft > 0) {
      char* outAt = chunk.data();
      std::size_t outLeft = chunk.size();
      const std::size_t result = iconv(handle_, &inAt, &inLeft, &outAt, &outLeft);
      // Read before the append below, whose allocation may change errno.
      const int error = errno;
      utf8.append(chunk.data(), chunk.size() - outLeft);
      // E2BIG only means the chunk is full: iconv has moved inAt and inLeft past what it
      // converted, so the next round goes on from there.
      if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
      // A byte that is no character, or a sequence cut off at the end.
      utf8 += kReplacementCharacter;
      // Stepping over one byte guarantees that the loop ends: an odd last byte of UTF-16 gives one
      // U+FFFD and a count of 1.
      ++unreadable;
      ++inAt;
      --inLeft;
    }
    return utf8;
  }

 private:
  iconv_t handle_;
};

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (std::size_t at = 0; at < bytes.size();) {
    // Most of a file is ASCII: 32 bytes at a time while none has its high bit.
    std::uint64_t block[4];
    if (at + sizeof block <= bytes.size()) {
      std::memcpy(block, bytes.data() + at, sizeof block);
      if (((block[0] | block[1] | block[2] | block[3]) & kHighBits) == 0) {
        at += sizeof block;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Character next = FirstUtf8Character(bytes.substr(at));
    if (!next.wellFormed) return false;
    at += next.length;
  }
  return true;
}

bool IsKnownCharset(const std::string& charset) { return Utf8Converter(charset).Valid(); }

FileEncoding DetectEncoding(std::string_view bytes, const std::optional<std::string>& named) {
  // The mark length stays 0 here even if the file has a mark, so callers must remove it
  // themselves.
  if (named) return {*named, 0, std::nullopt};
  if (bytes.starts_with(kUtf8Mark)) return {"", kUtf8Mark.size(), std::nullopt};
  if (bytes.starts_with(kUtf16LittleEndianMark)) return {"UTF-16LE", 2, std::nullopt};
  if (bytes.starts_with(kUtf16BigEndianMark)) return {"UTF-16BE", 2, std::nullopt};
  if (IsValidUtf8(bytes)) return {};
  return {"WINDOWS-1252", 0,
          "the file is not UTF-8: read as Windows-1252 (--encoding=NAME reads it as another character set)"};
}

std::string ConvertToUtf8(std::string_view bytes, const std::string& charset, int* unreadable) {
  int count = 0;
  const Utf8Converter converter(charset);
  // An unknown set gives the bytes back unchanged with a count of 0; IsKnownCharset tells the two
  // cases apart.
  std::string utf8 = converter.Valid() ? converter.Convert(bytes, count) : std::string(bytes);
  if (unreadable != nullptr) *unreadable = count;
  return utf8;
}

// The view returned lasts only as long as `bytes` or `converted`, whichever it points into.
std::string_view FileTextAsUtf8(std::string_view bytes, const std::optional<std::string>& named,
                                std::optional<std::string>& note, std::string& converted) {
  const FileEncoding encoding = DetectEncoding(bytes, named);
  note = encoding.note;
  bytes.remove_prefix(encoding.markLength);
  if (encoding.charset.empty()) return bytes;
  int unreadable = 0;
  converted = ConvertToUtf8(bytes, encoding.charset, &unreadable);
  // A file read as a named UTF-8 or UTF-16 may still open with its mark.
  if (converted.starts_with(kUtf8Mark)) converted.erase(0, kUtf8Mark.size());
  if (unreadable > 0) {
    // The text says "?" because ImportText later puts that for U+FFFD, which has no CP437 form.
    const std::string what = std::to_string(unreadable) + (unreadable == 1 ? " byte is" : " bytes are") +
                             " no character of " + encoding.charset + ": each became \"?\"";
    note = note ? *note + "; " + what : what;
  }
  return converted;
}

}  // namespace custaddr
