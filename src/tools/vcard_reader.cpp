#include "tools/vcard_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "text/text.h"
#include "tools/import_encoding.h"

namespace custaddr {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBillingNameNote = "Billing name:";

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

bool StartsWithBlank(std::string_view line) { return !line.empty() && IsBlankOrTab(line.front()); }

// The text without the blanks and tabs at its ends. Most texts of a card
// have none: they are given back as they are.
inline std::string_view Trimmed(std::string_view text) {
  if (text.empty() || (!IsBlankOrTab(text.front()) && !IsBlankOrTab(text.back()))) return text;
  return TrimBlanksAndTabs(text);
}

// The start of a long value, as a report shows it, cut before a character.
std::string Shortened(std::string_view value) {
  constexpr std::size_t kShown = 40;
  if (value.size() <= kShown) return std::string(value);
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0U) == 0x80U) --cut;
  return std::string(value.substr(0, cut)) + "...";
}

// Whether the text begins with the prefix in any case; it mostly begins with
// it as written, which is the quicker comparison.
bool StartsWithLetters(std::string_view text, std::string_view prefix) {
  if (text.starts_with(prefix)) return true;
  return text.size() >= prefix.size() && EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Adds a part to a text of parts: empty parts are left out, the others
// separated by `between`.
void AppendPart(std::string& joined, std::string_view part, std::string_view between) {
  if (part.empty()) return;
  if (!joined.empty()) joined += between;
  joined += part;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string joined;
  for (const std::string& part : parts) AppendPart(joined, part, between);
  return joined;
}

// What the reader knows a property as, by its name in any case.
enum class Known {
  kOther,
  kBegin,
  kEnd,
  kFormattedName,
  kOrganisation,
  kNameParts,
  kAddress,
  kTelephone,
  kEmail,
  kNote,
  kUid,
  kReLine,
  kRateVersion,
  kKind,  // whether the card is a person's, a group's, ...
  kAboutTheCard,
};

// Whether a name in any case is `capitals`, written in capitals: a text
// the reader knows, whose length is known as it is compiled.
template <std::size_t kSize>
bool IsName(std::string_view name, const char (&capitals)[kSize]) {
  if (name.size() != kSize - 1) return false;
  // Most cards write their names in capitals: that comparison is the quicker.
  if (std::memcmp(name.data(), capitals, kSize - 1) == 0) return true;
  for (std::size_t at = 0; at + 1 < kSize; ++at) {
    if (UpperCaseLetter(name[at]) != capitals[at]) return false;
  }
  return true;
}

// By the first letter, the few names that begin with it. None of these
// names holds a quote, a semicolon, a dot or a blank (ParseProperty counts
// on it).
Known KnownAs(std::string_view name) {
  if (name.empty()) return Known::kOther;
  const auto is = [name](const auto& capitals) { return IsName(name, capitals); };
  // VERSION, PRODID, REV, SORT-STRING and X-ABUID are about the card
  // itself rather than the client: nothing of the client is lost with them.
  switch (UpperCaseLetter(name.front())) {
    case 'A':
      if (is("ADR")) return Known::kAddress;
      break;
    case 'B':
      if (is("BEGIN")) return Known::kBegin;
      break;
    case 'E':
      if (is("END")) return Known::kEnd;
      if (is("EMAIL")) return Known::kEmail;
      break;
    case 'F':
      if (is("FN")) return Known::kFormattedName;
      break;
    case 'K':
      if (is("KIND")) return Known::kKind;
      break;
    case 'N':
      if (is("N")) return Known::kNameParts;
      if (is("NOTE")) return Known::kNote;
      break;
    case 'O':
      if (is("ORG")) return Known::kOrganisation;
      break;
    case 'P':
      if (is("PRODID")) return Known::kAboutTheCard;
      break;
    case 'R':
      if (is("REV")) return Known::kAboutTheCard;
      break;
    case 'S':
      if (is("SORT-STRING")) return Known::kAboutTheCard;
      break;
    case 'T':
      if (is("TEL")) return Known::kTelephone;
      break;
    case 'U':
      if (is("UID")) return Known::kUid;
      break;
    case 'V':
      if (is("VERSION")) return Known::kAboutTheCard;
      break;
    case 'X':
      // What the export writes for what a card has no property of its own for.
      if (is("X-CUSTADDR-RE-LINE")) return Known::kReLine;
      if (is("X-CUSTADDR-RATE-VERSION")) return Known::kRateVersion;
      if (is("X-ABUID")) return Known::kAboutTheCard;
      if (is("X-ADDRESSBOOKSERVER-KIND")) return Known::kKind;
      break;
    default:
      break;
  }
  return Known::kOther;
}

// The properties a card takes something from.
bool IsTaken(Known known) {
  switch (known) {
    case Known::kFormattedName:
    case Known::kOrganisation:
    case Known::kNameParts:
    case Known::kAddress:
    case Known::kTelephone:
    case Known::kEmail:
    case Known::kNote:
    case Known::kUid:
      return true;
    default:
      return false;
  }
}

// The longest content line taken: far beyond any value an address line
// holds; a longer one (a photograph, a damaged file) is cut there.
constexpr std::size_t kMostContentLineBytes = std::size_t{1} << 16;

// The content lines of a file, unfolded, one at a time: a line that begins
// with a blank or a tab continues the one before (in a 2.1 card the blank
// stays, as 2.1 folds at blanks), and a quoted-printable value ending in "="
// goes on in the next line. A line that does not go on is a view of the
// text; only a folded one is copied. Each byte is looked at a bounded number
// of times, however a line is folded: the head of a line (its name and
// parameters, up to the first colon outside double quotes) is scanned once,
// as it grows, for the end of the head and for QUOTED-PRINTABLE, and only
// as far as a line ending in "=" asks.
class ContentLines {
 public:
  explicit ContentLines(std::string_view text) : rest_(text) {}

  // The next content line, and whether it was cut; false at the end. The
  // view lasts until the next call.
  bool Next(std::string_view& line, bool& cut) {
    const std::optional<std::string_view> first = NextPhysical();
    if (!first) return false;
    head_ = {};
    cut = first->size() > kMostContentLineBytes;
    line = first->substr(0, kMostContentLineBytes);
    bool softBreak = false;
    if (GoesOn(*first, line, softBreak)) line = Unfolded(line, *first, softBreak, cut);
    if (!cut) NoteVersion(line);
    return true;
  }

 private:
  // What the scan of a line's head has found so far.
  struct Head {
    std::size_t scanned = 0;
    bool quoted = false;
    bool ended = false;  // the colon that ends it is found
    bool quotedPrintable = false;
  };

  // BEGIN:VCARD and VERSION:2.1, alone on their line, tell whether the
  // lines after them are folded as 2.1 folds them.
  void NoteVersion(std::string_view line) {
    const char first = line.empty() ? ' ' : UpperCaseLetter(line.front());
    if (first != 'B' && first != 'V' && !IsBlankOrTab(first)) return;
    const std::string_view trimmed = Trimmed(line);
    if (IsName(trimmed, "BEGIN:VCARD")) version21_ = false;
    if (IsName(trimmed, "VERSION:2.1")) version21_ = true;
  }

  std::optional<std::string_view> NextPhysical() {
    if (rest_.empty()) return std::nullopt;
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

  // Whether the next physical line continues the content line, `line` so
  // far, whose last physical line is `physical`; `softBreak` tells whether
  // by a quoted-printable soft line break.
  bool GoesOn(std::string_view physical, std::string_view line, bool& softBreak) {
    if (rest_.empty()) return false;
    softBreak = physical.ends_with('=') && QuotedPrintableHead(line);
    return softBreak || StartsWithBlank(rest_);
  }

  // The content line `line` so far, with the physical lines that go on
  // with it, in unfolded_.
  std::string_view Unfolded(std::string_view line, std::string_view physical, bool softBreak, bool& cut) {
    unfolded_.assign(line);
    do {
      if (softBreak && !cut && unfolded_.ends_with('=')) unfolded_.pop_back();
      physical = *NextPhysical();
      Append(softBreak || version21_ ? physical : physical.substr(1), cut);
    } while (GoesOn(physical, unfolded_, softBreak));
    return unfolded_;
  }

  void Append(std::string_view piece, bool& cut) {
    if (cut) return;
    const std::size_t room = kMostContentLineBytes - unfolded_.size();
    if (piece.size() > room) {
      piece = piece.substr(0, room);
      cut = true;
    }
    unfolded_ += piece;
  }

  bool QuotedPrintableHead(std::string_view line) {
    ScanHead(line);
    return head_.quotedPrintable;
  }

  void ScanHead(std::string_view line) {
    static constexpr std::string_view kQuotedPrintable = "QUOTED-PRINTABLE";
    for (; !head_.ended && head_.scanned < line.size(); ++head_.scanned) {
      const char c = line[head_.scanned];
      if (c == '"') head_.quoted = !head_.quoted;
      if (c == ':' && !head_.quoted) {
        head_.ended = true;
        break;
      }
      const std::size_t length = kQuotedPrintable.size();
      if (UpperCaseLetter(c) == 'E' && head_.scanned + 1 >= length &&
          EqualIgnoringAsciiCase(line.substr(head_.scanned + 1 - length, length), kQuotedPrintable)) {
        head_.quotedPrintable = true;
      }
    }
  }

  std::string_view rest_;
  bool version21_ = false;
  Head head_;
  std::string unfolded_;  // the last folded line
};

// The views of a property and its parameters are into the content line,
// their names as the line spells them.
struct Parameter {
  std::string_view name;  // empty for a bare 2.1 parameter such as HOME
  std::string_view value;
};

enum class TransferEncoding { kNone, kQuotedPrintable, kBinary };

struct Property {
  std::string_view name;  // without its group
  Known known = Known::kOther;
  std::vector<Parameter> parameters;
  std::string_view value;  // as the line holds it

  std::string_view ParameterValue(std::string_view wanted) const {
    for (const auto& parameter : parameters) {
      if (EqualIgnoringAsciiCase(parameter.name, wanted)) return parameter.value;
    }
    return {};
  }

  // 2.1 may give the encoding bare.
  TransferEncoding Encoding() const {
    for (const auto& parameter : parameters) {
      const bool quotedPrintable = EqualIgnoringAsciiCase(parameter.value, "QUOTED-PRINTABLE");
      const bool base64 = EqualIgnoringAsciiCase(parameter.value, "BASE64");
      if (EqualIgnoringAsciiCase(parameter.name, "ENCODING")) {
        if (quotedPrintable) return TransferEncoding::kQuotedPrintable;
        if (base64 || EqualIgnoringAsciiCase(parameter.value, "B")) return TransferEncoding::kBinary;
        return TransferEncoding::kNone;
      }
      if (parameter.name.empty() && quotedPrintable) return TransferEncoding::kQuotedPrintable;
      if (parameter.name.empty() && base64) return TransferEncoding::kBinary;
    }
    return TransferEncoding::kNone;
  }
};

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

// A part of a property's head: the first names the property, with its
// group; the others are its parameters.
void TakeHeadPart(std::string_view part, bool first, Property& property) {
  if (first) {
    const std::string_view groupAndName = Trimmed(part);
    // Most names have no group: the search from the end is spared them.
    const std::size_t dot =
        groupAndName.find('.') == std::string_view::npos ? std::string_view::npos : groupAndName.rfind('.');
    property.name = dot == std::string_view::npos ? groupAndName : groupAndName.substr(dot + 1);
    property.known = KnownAs(property.name);
    return;
  }
  const std::size_t equals = part.find('=');
  if (equals == std::string_view::npos) {
    property.parameters.push_back({{}, Trimmed(part)});
    return;
  }
  property.parameters.push_back(
      {Trimmed(part.substr(0, equals)), Unquoted(Trimmed(part.substr(equals + 1)))});
}

// The property of a content line; false for a line without a value. The
// head ends at the first colon outside double quotes, its parts at the
// semicolons outside them.
bool ParseProperty(std::string_view line, Property& property) {
  property.parameters.clear();
  // Most heads are only a name the reader knows: then the first colon ends
  // it, as none of these names holds a quote, a semicolon, a dot or a blank.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  property.known = KnownAs(line.substr(0, colon));
  if (property.known != Known::kOther) {
    property.name = line.substr(0, colon);
    property.value = line.substr(colon + 1);
    return true;
  }
  bool quoted = false;
  bool first = true;
  std::size_t start = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != ';' && c != ':')) continue;
    TakeHeadPart(line.substr(start, at - start), first, property);
    first = false;
    start = at + 1;
    if (c == ':') {
      property.value = line.substr(at + 1);
      return true;
    }
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char upper = UpperCaseLetter(c);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return -1;
}

// "=" and two hex digits stand for a byte; an "=" without them stays.
void QuotedPrintableBytes(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '=' && at + 2 < text.size()) {
      const int high = HexDigit(text[at + 1]);
      const int low = HexDigit(text[at + 2]);
      if (high >= 0 && low >= 0) {
        bytes += static_cast<char>(high * 16 + low);
        at += 2;
        continue;
      }
    }
    bytes += text[at];
  }
}

bool IsUtf8Charset(std::string_view charset) {
  return EqualIgnoringAsciiCase(charset, "UTF-8") || EqualIgnoringAsciiCase(charset, "UTF8");
}

// The value's bytes as UTF-8: its transfer encoding and character set undone;
// a value without CHARSET is in the file's own character set. The view is
// of the property's value or of `decoded`.
std::string_view DecodedValue(const Property& property, std::string_view fileCharset,
                              std::vector<std::string>& notices, std::string& decoded) {
  std::string_view bytes = property.value;
  if (property.Encoding() == TransferEncoding::kQuotedPrintable) {
    QuotedPrintableBytes(property.value, decoded);
    bytes = decoded;
  }
  const std::string_view given = property.ParameterValue("CHARSET");
  const std::string_view charset = given.empty() ? fileCharset : given;
  if (charset.empty() || IsUtf8Charset(charset)) return bytes;
  const std::string charsetName(charset);
  if (!IsKnownCharset(charsetName)) {
    notices.push_back(UpperCase(property.name) + ": character set \"" + charsetName +
                      "\" is not known: read as UTF-8");
    return bytes;
  }
  decoded = ConvertToUtf8(bytes, charsetName);
  return decoded;
}

// A character set whose characters are wider than a byte: the lines and
// their names are in it too, so the whole file is converted first.
bool IsWideCharset(std::string_view charset) {
  for (const std::string_view wide : {"UTF-16", "UTF-32", "UCS-2", "UCS-4", "UNICODE"}) {
    if (StartsWithLetters(charset, wide)) return true;
  }
  return false;
}

// The components of a text value, split at the semicolons that are not
// escaped, one at a time, their escapes still in them; false after the
// last. A value has at least one component, if empty.
class Components {
 public:
  explicit Components(std::string_view value) : rest_(value) {}

  bool Next(std::string_view& component) {
    if (done_) return false;
    const std::string_view rest = rest_;
    std::size_t end = 0;
    for (; end < rest.size(); ++end) {
      if (rest[end] == ';') break;
      if (rest[end] == '\\' && end + 1 < rest.size()) ++end;
    }
    component = rest.substr(0, end);
    if (end == rest.size()) {
      done_ = true;
    } else {
      rest_.remove_prefix(end + 1);
    }
    return true;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

// The first components of a structured value (ADR has seven, N five), the
// missing ones empty; split as Components splits them, in one pass.
template <std::size_t kCount>
std::array<std::string_view, kCount> FirstComponents(std::string_view value) {
  std::array<std::string_view, kCount> parts{};
  std::size_t part = 0;
  std::size_t start = 0;
  for (std::size_t at = 0; at < value.size() && part < kCount; ++at) {
    if (value[at] == '\\' && at + 1 < value.size()) {
      ++at;
    } else if (value[at] == ';') {
      parts[part++] = value.substr(start, at - start);
      start = at + 1;
    }
  }
  if (part < kCount) parts[part] = value.substr(start);
  return parts;
}

// \n (or \N) is a line break; a backslash before any other character
// stands for that character, and a backslash at the end for itself.
void AppendUnescaped(std::string& text, std::string_view component) {
  std::size_t at = 0;
  for (std::size_t backslash = component.find('\\'); backslash != std::string_view::npos;
       backslash = component.find('\\', at)) {
    text += component.substr(at, backslash - at);
    if (backslash + 1 == component.size()) {
      text += '\\';
      at = component.size();
      break;
    }
    const char escaped = component[backslash + 1];
    text += escaped == 'n' || escaped == 'N' ? '\n' : escaped;
    at = backslash + 2;
  }
  text += component.substr(at);
}

// A component with its escapes undone, trimmed. The view is of the
// component itself, or of `unescaped` where escapes are undone.
std::string_view Plain(std::string_view component, std::string& unescaped) {
  if (component.empty()) return component;
  if (component.find('\\') == std::string_view::npos) return Trimmed(component);
  unescaped.clear();
  AppendUnescaped(unescaped, component);
  return Trimmed(unescaped);
}

// The components of a text value, each with its escapes undone, joined by
// `between`, the empty ones left out.
void AppendJoinedComponents(std::string& joined, std::string_view value, std::string_view between) {
  Components components(value);
  for (std::string_view component; components.Next(component);) {
    if (component.empty()) continue;
    if (!joined.empty()) joined += between;
    AppendUnescaped(joined, component);
  }
}

// A text value that has no components: its semicolons are text. The view
// is of the value itself, or of `unescaped` where escapes are undone.
std::string_view Unescaped(std::string_view value, std::string& unescaped) {
  // The empty components between semicolons are left out as the joining leaves them.
  if (value.find(';') == std::string_view::npos && value.find('\\') == std::string_view::npos) return value;
  unescaped.clear();
  AppendJoinedComponents(unescaped, value, ";");
  return unescaped;
}

// The lines of a text that may hold line breaks, trimmed, empty ones left out.
// Each line ends at LF, a CR before it left out.
void AddTextLines(std::string_view text, std::vector<std::string>& lines) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view trimmed = Trimmed(line);
    if (!trimmed.empty()) lines.emplace_back(trimmed);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// ADR: PO box; extended address; street; locality; region; postal code;
// country. The lines go as from an address book's CSV: the street lines,
// the extended address, the PO box, then the place and the country.
// `scratch` holds a component whose escapes are undone.
void AddAddressLines(std::string_view value, std::vector<std::string>& lines, std::string& scratch) {
  const std::array<std::string_view, 7> adr = FirstComponents<7>(value);
  for (const std::size_t part : {2, 1, 0}) AddTextLines(Plain(adr[part], scratch), lines);
  std::string place;
  for (std::size_t part = 3; part < 6; ++part) AppendPart(place, Plain(adr[part], scratch), " ");
  if (!place.empty()) lines.push_back(std::move(place));
  if (const std::string_view country = Plain(adr[6], scratch); !country.empty()) lines.emplace_back(country);
}

// N: family name; given name; additional names; prefix; suffix.
std::string NameOfParts(std::string_view value, std::string& scratch) {
  const std::array<std::string_view, 5> n = FirstComponents<5>(value);
  std::string name;
  for (const std::size_t part : {3, 1, 2, 0, 4}) AppendPart(name, Plain(n[part], scratch), " ");
  return name;
}

// The billing name a UID of the form CODE/NAME gives, as the export writes it.
std::optional<std::string_view> UidBillingName(std::string_view uid) {
  const std::size_t slash = uid.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == uid.size()) return std::nullopt;
  const std::string_view code = uid.substr(0, slash);
  if (std::any_of(code.begin(), code.end(), [](char c) { return c == ':' || IsBlankOrTab(c); }))
    return std::nullopt;
  return uid.substr(slash + 1);
}

// The text with a character before it, made in one piece.
std::string Prefixed(char first, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line += first;
  line += text;
  return line;
}

// A line the card would have in the client's address lines, and what it came from.
struct CardLine {
  std::string text;
  std::string_view from;  // "ADR", "TEL" or "NOTE"
};

// What a card gives, as far as it is read.
struct CardContents {
  int number = 0;
  int nested = 0;  // cards inside this one (a 2.1 AGENT), left out
  std::optional<std::string> formattedName;
  std::optional<std::string> organisation;
  std::optional<std::string> nameParts;
  bool addressTaken = false;
  std::vector<std::string> address;  // the lines of the first ADR
  std::vector<CardLine> noteLines;   // TEL, and NOTE beginning with "@"
  std::vector<CardLine> emailLines;
  std::optional<std::string> reLine;
  std::optional<std::string> rateVersion;
  // The properties the client has no place for, and their values.
  std::vector<std::pair<std::string, std::string>> unplaced;
  std::optional<std::string> billingNameNote;
  std::optional<std::string> uidBillingName;
  std::vector<std::string> notices;
  bool group = false;  // a list of other cards, no client
  // Lines that are no property (a value broken without the blank that folds it).
  int strayLines = 0;
  std::string firstStrayLine;
};

// Reads the cards of a file one after the other, each into its contents;
// the buffers its values are decoded in serve every card.
class Card {
 public:
  explicit Card(std::string_view fileCharset) : fileCharset_(fileCharset) {}

  // The lines of the first ADR keep their room from card to card.
  void Start(int number) {
    std::vector<std::string> address = std::move(contents_.address);
    address.clear();
    contents_ = {};
    contents_.number = number;
    contents_.address = std::move(address);
  }

  CardContents& contents() { return contents_; }

  void NoteStrayLine(std::string_view line) {
    if (contents_.strayLines++ == 0) contents_.firstStrayLine = Shortened(line);
  }

  void Take(const Property& property) {
    CardContents& card = contents_;
    if (property.Encoding() == TransferEncoding::kBinary)
      return card.unplaced.push_back({UpperCase(property.name), "(binary data)"});
    if (property.known == Known::kAboutTheCard) return;
    if (property.known == Known::kUid) {
      if (card.uidBillingName) return;
      if (const auto name = UidBillingName(Trimmed(Text(Decoded(property)))))
        card.uidBillingName.emplace(*name);
      return;
    }
    // Decoded whether it is kept or not, for what its character set tells.
    const std::string_view value = Decoded(property);
    switch (property.known) {
      case Known::kFormattedName:
        return TakeFirst(card.formattedName, value, property.name);
      case Known::kOrganisation:
        if (!card.organisation) {
          std::string organisation;
          AppendJoinedComponents(organisation, value, ", ");
          card.organisation = std::string(Trimmed(organisation));
        }
        return;
      case Known::kNameParts:
        // The name line and whether the card is a person's ask no more of N
        // once FN gives a name.
        if (!card.nameParts && !Filled(card.formattedName)) card.nameParts = NameOfParts(value, scratch_);
        return;
      case Known::kAddress:
        return TakeAddress(value);
      case Known::kTelephone:
        return TakeTelephone(Text(value));
      case Known::kEmail:
        return TakeEmail(Text(value));
      case Known::kNote:
        return TakeNote(Text(value));
      case Known::kReLine:
        return TakeFirst(card.reLine, value, property.name);
      case Known::kRateVersion:
        return TakeFirst(card.rateVersion, value, property.name);
      case Known::kKind:
        if (EqualIgnoringAsciiCase(Trimmed(value), "group")) card.group = true;
        return;
      default: {
        const std::string_view text = Trimmed(Text(value));
        if (!text.empty()) card.unplaced.push_back({UpperCase(property.name), std::string(text)});
        return;
      }
    }
  }

  // The client the card gives; its texts are moved into the draft.
  void Draft(ClientDraft& draft) {
    CardContents& card = contents_;
    draft.source = {SourcePosition::Kind::kCard, card.number};
    draft.notices = std::move(card.notices);
    if (card.strayLines > 0)
      draft.notices.push_back(
          std::to_string(card.strayLines) +
          (card.strayLines == 1 ? " line that is no property is" : " lines that are no property are") +
          " left out, the first: \"" + card.firstStrayLine + "\"");
    std::optional<std::string>* nameLine = nullptr;
    for (std::optional<std::string>* text : {&card.formattedName, &card.organisation, &card.nameParts}) {
      if (Filled(*text)) {
        nameLine = text;
        break;
      }
    }
    const bool personsName = Filled(card.formattedName) || Filled(card.nameParts);
    if (Filled(card.organisation) && personsName && *card.organisation != **nameLine)
      draft.notices.push_back("ORG \"" + *card.organisation +
                              "\" has no place beside the person's name: left out");
    if (nameLine == &card.organisation && Filled(card.nameParts))
      draft.notices.push_back("N \"" + *card.nameParts +
                              "\" has no place beside the company's name: left out");
    if (nameLine) draft.nameLine = std::move(**nameLine);
    draft.billingName =
        card.billingNameNote ? std::move(card.billingNameNote) : std::move(card.uidBillingName);
    if (card.reLine) draft.reLine = std::move(*card.reLine);
    if (card.rateVersion) draft.rateVersion = std::move(*card.rateVersion);
    if (card.group) draft.refusal = "the card is a group of contacts, no client";
    // The address's lines, then the notes' and telephones', then the e-mails'.
    std::size_t placed = 0;
    const auto place = [&](std::string& text, std::string_view from) {
      if (placed < draft.addressLines.size()) {
        draft.addressLines[placed++] = std::move(text);
        return;
      }
      draft.notices.push_back(std::string(from) + " line \"" + text +
                              "\": no room in the address lines, left out");
    };
    for (std::string& line : card.address) place(line, "ADR");
    for (CardLine& line : card.noteLines) place(line.text, line.from);
    for (CardLine& line : card.emailLines) place(line.text, line.from);
  }

 private:
  std::string_view Decoded(const Property& property) {
    if (property.parameters.empty() && fileCharset_.empty()) return property.value;  // UTF-8 as it stands
    return DecodedValue(property, fileCharset_, contents_.notices, decoded_);
  }

  // A decoded text value with its escapes undone; the view lasts until the next.
  std::string_view Text(std::string_view value) { return Unescaped(value, unescaped_); }

  // The first value of a property the client has one place for; a later
  // one that says something else is reported.
  void TakeFirst(std::optional<std::string>& field, std::string_view value, std::string_view name) {
    const std::string_view text = Trimmed(Text(value));
    if (!field || field->empty()) {
      field.emplace(text);
    } else if (!text.empty() && text != *field) {
      contents_.notices.push_back(UpperCase(name) + " \"" + std::string(text) +
                                  "\" has no place: only the first is taken");
    }
  }

  static bool Filled(const std::optional<std::string>& text) { return text && !text->empty(); }

  void TakeAddress(std::string_view value) {
    CardContents& card = contents_;
    if (!card.addressTaken) {
      // An empty ADR leaves the place to the next.
      AddAddressLines(value, card.address, scratch_);
      card.addressTaken = !card.address.empty();
      return;
    }
    std::vector<std::string> lines;
    AddAddressLines(value, lines, scratch_);
    if (lines.empty()) return;
    card.notices.push_back("ADR \"" + Joined(lines, ", ") +
                           "\" has no place: only the first address is taken");
  }

  void TakeEmail(std::string_view value) {
    const std::string_view email = Trimmed(value);
    if (!email.empty()) contents_.emailLines.push_back({Prefixed('@', email), "EMAIL"});
  }

  void TakeTelephone(std::string_view value) {
    std::string_view telephone = Trimmed(value);
    if (StartsWithLetters(telephone, "tel:")) telephone.remove_prefix(4);
    if (!telephone.empty()) contents_.noteLines.push_back({Prefixed('@', telephone), "TEL"});
  }

  void TakeNote(std::string_view value) {
    CardContents& card = contents_;
    const std::string_view text = Trimmed(value);
    if (StartsWithLetters(text, kBillingNameNote)) {
      // The billing name is the rest of the note's first line; nothing there
      // is the blank billing name, as the export writes it. What an address
      // book added below is a note of its own.
      const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
      const std::string_view name = Trimmed(line.substr(kBillingNameNote.size()));
      if (!card.billingNameNote) card.billingNameNote = name.empty() ? std::string(" ") : std::string(name);
      const std::size_t below = text.find_first_not_of("\r\n", line.size());
      if (below != std::string_view::npos) TakeNote(text.substr(below));
      return;
    }
    if (text.starts_with('@')) return card.noteLines.push_back({std::string(text), "NOTE"});
    if (!text.empty()) card.notices.push_back("NOTE \"" + std::string(text) + "\" has no place: left out");
  }

  std::string_view fileCharset_;  // of the values without CHARSET; empty for UTF-8
  CardContents contents_;
  std::string decoded_;    // what the value last decoded turned into
  std::string unescaped_;  // what the text last unescaped turned into
  std::string scratch_;    // a component of a structured value, unescaped
};

// The properties the cards' clients have no place for, counted by name.
class UnplacedProperties {
 public:
  void Add(const CardContents& card) {
    std::set<std::string> counted;
    for (const auto& [name, value] : card.unplaced) {
      if (!counted.insert(name).second) continue;
      Seen& seen = byName_[name];
      if (seen.cards++ == 0)
        seen.first = "card " + std::to_string(card.number) + ": \"" + Shortened(value) + "\"";
    }
  }

  // A line for each property: the cards that lose it and the first value.
  void Report(std::vector<std::string>& notes) const {
    for (const auto& [name, seen] : byName_) {
      notes.push_back(name + " has no place: left out in " + std::to_string(seen.cards) +
                      (seen.cards == 1 ? " card" : " cards") + ", the first at " + seen.first);
    }
  }

 private:
  struct Seen {
    int cards = 0;
    std::string first;
  };
  std::map<std::string, Seen> byName_;
};

bool BeginsOrEndsACard(const Property& property) {
  return (property.known == Known::kBegin || property.known == Known::kEnd) &&
         EqualIgnoringAsciiCase(Trimmed(property.value), "VCARD");
}

// Whether the bytes are UTF-8 once their folded lines are joined: a writer
// that folds at 75 octets may fold inside a character.
bool IsUtf8Unfolded(std::string_view bytes) {
  std::string unfolded;
  unfolded.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' && at + 1 < bytes.size() && IsBlankOrTab(bytes[at + 1])) {
      if (unfolded.ends_with('\r')) unfolded.pop_back();
      ++at;
      continue;
    }
    unfolded += bytes[at];
  }
  return IsValidUtf8(unfolded);
}

// Cards as address books write them take a few hundred bytes each: room for
// cards of this size spares most files the growing of their list of drafts.
constexpr std::size_t kReservedBytesPerCard = 128;

}  // namespace

ImportReading ReadVcardClients(std::string_view bytes, const StoredNameTest& isStored,
                               const ImportOptions& options) {
  ImportReading reading;
  FileEncoding encoding = DetectEncoding(bytes, options.encoding);
  if (encoding.note && IsUtf8Unfolded(bytes)) encoding = {};
  if (encoding.note) reading.notes.push_back(*encoding.note);
  bytes.remove_prefix(encoding.markLength);
  std::string wideText;
  if (IsWideCharset(encoding.charset)) {
    wideText = ConvertToUtf8(bytes, encoding.charset);
    if (wideText.starts_with(kByteOrderMark)) wideText.erase(0, kByteOrderMark.size());
    bytes = wideText;
    encoding.charset.clear();
  }
  // A file named UTF-8 may still open with its byte-order mark.
  if (IsUtf8Charset(encoding.charset)) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    encoding.charset.clear();
  }
  // A file whose lines end in CR alone, as a Mac's did before OS X.
  std::string lineFeeds;
  if (bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos) {
    lineFeeds.assign(bytes);
    std::replace(lineFeeds.begin(), lineFeeds.end(), '\r', '\n');
    bytes = lineFeeds;
  }
  std::vector<ClientDraft> drafts;
  drafts.reserve(std::min<std::size_t>(kMostClientsRead, bytes.size() / kReservedBytesPerCard + 1));
  UnplacedProperties unplaced;
  Card card(encoding.charset);
  bool inCard = false;
  bool afterAgent = false;  // the line before is a 2.1 AGENT, whose card follows it
  int cards = 0;
  ContentLines lines(bytes);
  std::string_view line;
  bool cut = false;
  Property property;
  while (lines.Next(line, cut)) {
    if (!ParseProperty(line, property)) {
      if (inCard && card.contents().nested == 0 && !Trimmed(line).empty()) card.NoteStrayLine(line);
      continue;
    }
    if (cut && inCard && IsTaken(property.known))
      card.contents().notices.push_back(UpperCase(property.name) +
                                        ": the line is longer than 64 KiB: cut there");
    const bool ofCard = BeginsOrEndsACard(property);
    const bool agentCard = afterAgent;
    afterAgent = property.known == Known::kOther && IsName(property.name, "AGENT");
    if (property.known == Known::kBegin && ofCard) {
      if (inCard && !agentCard && card.contents().nested == 0) {
        // The card before has lost its END:VCARD: it ends here, refused.
        ClientDraft& draft = drafts.emplace_back();
        card.Draft(draft);
        draft.refusal = "the card has no END:VCARD before the next BEGIN:VCARD";
        unplaced.Add(card.contents());
        inCard = false;
      }
      if (inCard) {
        if (card.contents().nested++ == 0)
          card.contents().notices.push_back("a vCard inside the card has no place: left out");
        continue;
      }
      if (cards == kMostClientsRead) {
        reading.notes.push_back(NotReadNote({SourcePosition::Kind::kCard, cards + 1}));
        reading.notRead = 1;
        while (lines.Next(line, cut)) {
          if (ParseProperty(line, property) && property.known == Known::kBegin && BeginsOrEndsACard(property))
            ++reading.notRead;
        }
        break;
      }
      card.Start(++cards);
      inCard = true;
      continue;
    }
    if (!inCard) continue;
    if (property.known == Known::kEnd && ofCard) {
      if (card.contents().nested > 0) {
        --card.contents().nested;
        continue;
      }
      card.Draft(drafts.emplace_back());
      unplaced.Add(card.contents());
      inCard = false;
      continue;
    }
    if (card.contents().nested == 0) card.Take(property);
  }
  if (inCard) {
    ClientDraft& draft = drafts.emplace_back();
    card.Draft(draft);
    draft.refusal = "the file ends inside the card (it has no END:VCARD)";
  }
  ImportRules(isStored).TakeAll(drafts, reading);
  unplaced.Report(reading.notes);
  if (cards == 0) reading.failure = "the file holds no vCard (no BEGIN:VCARD line)";
  return reading;
}

}  // namespace custaddr
