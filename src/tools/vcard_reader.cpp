#include "tools/vcard_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/text.h"
#include "tools/import_encoding.h"

namespace custaddr {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBillingNameNote = "Billing name:";

// The properties the export writes for what a card has no property of its own for.
constexpr std::string_view kReLineProperty = "X-CUSTADDR-RE-LINE";
constexpr std::string_view kRateVersionProperty = "X-CUSTADDR-RATE-VERSION";

// Properties about the card itself rather than the client: nothing of the
// client is lost with them. N is the name FN gives already.
bool IsAboutTheCard(std::string_view name) {
  for (const std::string_view card : {"VERSION", "PRODID", "REV", "KIND", "N", "SORT-STRING", "X-ABUID"}) {
    if (name == card) return true;
  }
  return false;
}

bool StartsWithLetters(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

template <typename Parts>
std::string JoinedParts(const Parts& parts, std::string_view between) {
  std::string joined;
  for (const std::string_view part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += between;
    joined += part;
  }
  return joined;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view between) {
  return JoinedParts(parts, between);
}

std::string Joined(std::initializer_list<std::string_view> parts, std::string_view between) {
  return JoinedParts(parts, between);
}

bool StartsWithBlank(std::string_view line) { return line.starts_with(' ') || line.starts_with('\t'); }

// The properties a card takes something from.
bool IsTakenProperty(std::string_view name) {
  for (const std::string_view taken : {"FN", "ORG", "N", "ADR", "TEL", "EMAIL", "NOTE", "UID"}) {
    if (name == taken) return true;
  }
  return false;
}

// The longest content line taken: far beyond any value an address line
// holds; a longer one (a photograph, a damaged file) is cut there.
constexpr std::size_t kMostContentLineBytes = std::size_t{1} << 16;

// The content lines of a file, unfolded, one at a time: a line that begins
// with a blank or a tab continues the one before (in a 2.1 card the blank
// stays, as 2.1 folds at blanks), and a quoted-printable value ending in "="
// goes on in the next line. Each byte is looked at a bounded number of
// times, however a line is folded: the head of a line (its name and
// parameters, up to the first colon outside double quotes) is scanned once,
// as it grows, for the end of the head and for QUOTED-PRINTABLE, and only
// as far as a line ending in "=" asks.
class ContentLines {
 public:
  explicit ContentLines(std::string_view text) : rest_(text) {}

  // The next content line, and whether it was cut; false at the end.
  bool Next(std::string& line, bool& cut) {
    std::optional<std::string_view> physical = NextPhysical();
    if (!physical) return false;
    line.clear();
    cut = false;
    head_ = {};
    Append(line, *physical, cut);
    while (!rest_.empty()) {
      const bool softBreak = physical->ends_with('=') && QuotedPrintableHead(line);
      if (softBreak) {
        if (!cut && line.ends_with('=')) line.pop_back();
      } else if (!StartsWithBlank(rest_)) {
        break;
      }
      physical = NextPhysical();
      Append(line, softBreak || version21_ ? *physical : physical->substr(1), cut);
    }
    if (!cut) {
      const std::string_view trimmed = TrimBlanksAndTabs(line);
      if (EqualIgnoringAsciiCase(trimmed, "BEGIN:VCARD")) version21_ = false;
      if (EqualIgnoringAsciiCase(trimmed, "VERSION:2.1")) version21_ = true;
    }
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

  std::optional<std::string_view> NextPhysical() {
    if (rest_.empty()) return std::nullopt;
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

  void Append(std::string& line, std::string_view piece, bool& cut) {
    if (cut) return;
    const std::size_t room = kMostContentLineBytes - line.size();
    if (piece.size() > room) {
      piece = piece.substr(0, room);
      cut = true;
    }
    line += piece;
  }

  bool QuotedPrintableHead(const std::string& line) {
    ScanHead(line);
    return head_.quotedPrintable;
  }

  void ScanHead(const std::string& line) {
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
          EqualIgnoringAsciiCase(std::string_view(line).substr(head_.scanned + 1 - length, length),
                                 kQuotedPrintable)) {
        head_.quotedPrintable = true;
      }
    }
  }

  std::string_view rest_;
  bool version21_ = false;
  Head head_;
};

// The views of a property and its parameters are into the content line,
// whose names are in upper case by then.
struct Parameter {
  std::string_view name;  // empty for a bare 2.1 parameter such as HOME
  std::string_view value;
};

enum class TransferEncoding { kNone, kQuotedPrintable, kBinary };

struct Property {
  std::string_view name;  // without its group
  std::vector<Parameter> parameters;
  std::string_view value;  // as the line holds it

  std::string_view ParameterValue(std::string_view wanted) const {
    for (const auto& parameter : parameters) {
      if (parameter.name == wanted) return parameter.value;
    }
    return {};
  }

  // 2.1 may give the encoding bare.
  TransferEncoding Encoding() const {
    for (const auto& parameter : parameters) {
      const bool quotedPrintable = EqualIgnoringAsciiCase(parameter.value, "QUOTED-PRINTABLE");
      const bool base64 = EqualIgnoringAsciiCase(parameter.value, "BASE64");
      if (parameter.name == "ENCODING") {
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

void UpperCaseInPlace(std::string& line, std::string_view part) {
  const auto start = static_cast<std::size_t>(part.data() - line.data());
  for (std::size_t at = start; at < start + part.size(); ++at) line[at] = UpperCaseLetter(line[at]);
}

// A part of a property's head: the first names the property, with its
// group; the others are its parameters.
void TakeHeadPart(std::string& line, std::string_view part, bool first, Property& property) {
  if (first) {
    const std::string_view groupAndName = TrimBlanksAndTabs(part);
    const std::size_t dot = groupAndName.rfind('.');
    property.name = dot == std::string_view::npos ? groupAndName : groupAndName.substr(dot + 1);
    UpperCaseInPlace(line, property.name);
    return;
  }
  const std::size_t equals = part.find('=');
  if (equals == std::string_view::npos) {
    property.parameters.push_back({{}, TrimBlanksAndTabs(part)});
    return;
  }
  const std::string_view name = TrimBlanksAndTabs(part.substr(0, equals));
  UpperCaseInPlace(line, name);
  property.parameters.push_back({name, Unquoted(TrimBlanksAndTabs(part.substr(equals + 1)))});
}

// The property of a content line, its name and its parameters' names put in
// upper case in the line; false for a line without a value. The head ends at
// the first colon outside double quotes, its parts at the semicolons
// outside them.
bool ParseProperty(std::string& line, Property& property) {
  property.parameters.clear();
  const std::string_view text = line;
  bool quoted = false;
  bool first = true;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != ';' && c != ':')) continue;
    TakeHeadPart(line, text.substr(start, at - start), first, property);
    first = false;
    start = at + 1;
    if (c == ':') {
      property.value = text.substr(at + 1);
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
std::string QuotedPrintableBytes(std::string_view text) {
  std::string bytes;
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
  return bytes;
}

bool IsUtf8Charset(std::string_view charset) {
  return EqualIgnoringAsciiCase(charset, "UTF-8") || EqualIgnoringAsciiCase(charset, "UTF8");
}

// The value's bytes as UTF-8: its transfer encoding and character set undone;
// a value without CHARSET is in the file's own character set. The view is
// of the property's value or of `decoded`.
std::string_view DecodedValue(const Property& property, const std::string& fileCharset,
                              std::vector<std::string>& notices, std::string& decoded) {
  std::string_view bytes = property.value;
  if (property.Encoding() == TransferEncoding::kQuotedPrintable) {
    decoded = QuotedPrintableBytes(property.value);
    bytes = decoded;
  }
  const std::string_view given = property.ParameterValue("CHARSET");
  const std::string_view charset = given.empty() ? std::string_view(fileCharset) : given;
  if (charset.empty() || IsUtf8Charset(charset)) return bytes;
  const std::string charsetName(charset);
  if (!IsKnownCharset(charsetName)) {
    notices.push_back(std::string(property.name) + ": character set \"" + charsetName +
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
// escaped, each with its escapes undone.
std::vector<std::string> Components(std::string_view value) {
  std::vector<std::string> components;
  components.reserve(7);  // as many as ADR has
  components.emplace_back();
  std::size_t at = 0;
  while (at < value.size()) {
    std::size_t end = at;
    while (end < value.size() && value[end] != ';' && value[end] != '\\') ++end;
    components.back().append(value.substr(at, end - at));
    if (end == value.size()) break;
    if (value[end] == ';') {
      components.emplace_back();
      at = end + 1;
    } else if (end + 1 < value.size()) {
      const char escaped = value[end + 1];
      components.back() += escaped == 'n' || escaped == 'N' ? '\n' : escaped;
      at = end + 2;
    } else {
      components.back() += '\\';
      at = end + 1;
    }
  }
  return components;
}

// A text value that has no components: its semicolons are text. The view
// is of the value itself, or of `unescaped` where escapes are undone.
std::string_view Unescaped(std::string_view value, std::string& unescaped) {
  // The empty components between semicolons are left out as the joining leaves them.
  if (std::none_of(value.begin(), value.end(), [](char c) { return c == ';' || c == '\\'; })) return value;
  unescaped = Joined(Components(value), ";");
  return unescaped;
}

std::string_view Component(const std::vector<std::string>& components, std::size_t at) {
  return at < components.size() ? TrimBlanksAndTabs(components[at]) : std::string_view();
}

// The lines of a text that may hold line breaks, trimmed, empty ones left out.
// Each line ends at LF, a CR before it left out.
void AddTextLines(std::string_view text, std::vector<std::string>& lines) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view trimmed = TrimBlanksAndTabs(line);
    if (!trimmed.empty()) lines.emplace_back(trimmed);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// ADR: PO box; extended address; street; locality; region; postal code; country.
std::vector<std::string> AddressLines(const std::vector<std::string>& adr) {
  std::vector<std::string> lines;
  for (std::size_t part = 0; part < 3; ++part) {
    AddTextLines(Component(adr, part), lines);
  }
  const std::string place = Joined({Component(adr, 3), Component(adr, 4), Component(adr, 5)}, " ");
  if (!place.empty()) lines.push_back(place);
  if (const std::string_view country = Component(adr, 6); !country.empty()) lines.emplace_back(country);
  return lines;
}

// N: family name; given name; additional names; prefix; suffix.
std::string NameOfParts(const std::vector<std::string>& n) {
  return Joined({Component(n, 3), Component(n, 1), Component(n, 2), Component(n, 0), Component(n, 4)}, " ");
}

// The billing name a UID of the form CODE/NAME gives, as the export writes it.
std::optional<std::string> UidBillingName(std::string_view uid) {
  const std::size_t slash = uid.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == uid.size()) return std::nullopt;
  const std::string_view code = uid.substr(0, slash);
  if (code.find_first_of(": \t") != std::string_view::npos) return std::nullopt;
  return std::string(uid.substr(slash + 1));
}

// A line the card would have in the client's address lines, and what it came from.
struct CardLine {
  std::string text;
  std::string from;  // "ADR", "TEL" or "NOTE"
};

struct Card {
  std::string fileCharset;  // of the values without CHARSET; empty for UTF-8
  int number = 0;
  int nested = 0;  // cards inside this one (a 2.1 AGENT), left out
  std::optional<std::string> formattedName;
  std::optional<std::string> organisation;
  std::optional<std::string> nameParts;
  std::optional<std::vector<std::string>> address;
  std::vector<CardLine> noteLines;  // TEL, and NOTE beginning with "@"
  std::vector<CardLine> emailLines;
  std::optional<std::string> reLine;
  std::optional<std::string> rateVersion;
  // The properties the client has no place for, and their values.
  std::vector<std::pair<std::string, std::string>> unplaced;
  std::optional<std::string> billingNameNote;
  std::optional<std::string> uidBillingName;
  std::vector<std::string> notices;

  void Take(const Property& property) {
    const std::string_view name = property.name;
    if (property.Encoding() == TransferEncoding::kBinary)
      return unplaced.push_back({std::string(name), "(binary data)"});
    if (name == "FN") return TakeFirst(formattedName, Text(property));
    if (name == "ORG") return TakeFirst(organisation, Joined(Components(Decoded(property)), ", "));
    if (name == "N") return TakeFirst(nameParts, NameOfParts(Components(Decoded(property))));
    if (name == "ADR") return TakeAddress(AddressLines(Components(Decoded(property))));
    if (name == "TEL") return TakeTelephone(Text(property));
    if (name == "EMAIL") return TakeEmail(Text(property));
    if (name == "NOTE") return TakeNote(Text(property));
    if (name == kReLineProperty) return TakeFirst(reLine, Text(property));
    if (name == kRateVersionProperty) return TakeFirst(rateVersion, Text(property));
    if (name == "UID") {
      if (!uidBillingName) uidBillingName = UidBillingName(TrimBlanksAndTabs(Text(property)));
      return;
    }
    if (IsAboutTheCard(name)) return;
    const std::string value(TrimBlanksAndTabs(Text(property)));
    if (!value.empty()) unplaced.push_back({std::string(name), value});
  }

  ClientDraft Draft() const {
    ClientDraft draft;
    draft.source = {SourcePosition::Kind::kCard, number};
    draft.notices = notices;
    draft.nameLine = FirstNonEmpty({&formattedName, &organisation, &nameParts});
    const bool personsName = Filled(formattedName) || Filled(nameParts);
    if (organisation && !organisation->empty() && personsName && *organisation != draft.nameLine)
      draft.notices.push_back("ORG \"" + *organisation +
                              "\" has no place beside the person's name: left out");
    draft.billingName = billingNameNote ? billingNameNote : uidBillingName;
    draft.reLine = reLine.value_or("");
    draft.rateVersion = rateVersion.value_or("");
    // The address's lines, then the notes' and telephones', then the e-mails'.
    std::size_t placed = 0;
    const auto place = [&](const std::string& text, std::string_view from) {
      if (placed < draft.addressLines.size()) {
        draft.addressLines[placed++] = text;
        return;
      }
      draft.notices.push_back(std::string(from) + " line \"" + text +
                              "\": no room in the address lines, left out");
    };
    if (address) {
      for (const std::string& line : *address) place(line, "ADR");
    }
    for (const CardLine& line : noteLines) place(line.text, line.from);
    for (const CardLine& line : emailLines) place(line.text, line.from);
    return draft;
  }

 private:
  std::string_view Decoded(const Property& property) {
    return DecodedValue(property, fileCharset, notices, decoded_);
  }

  // A text value decoded and its escapes undone; the view lasts until the next.
  std::string_view Text(const Property& property) { return Unescaped(Decoded(property), unescaped_); }

  std::string decoded_;    // what the value last decoded turned into
  std::string unescaped_;  // what the text last unescaped turned into

  static void TakeFirst(std::optional<std::string>& field, std::string_view text) {
    if (!field) field = std::string(TrimBlanksAndTabs(text));
  }

  static bool Filled(const std::optional<std::string>& text) { return text && !text->empty(); }

  static std::string FirstNonEmpty(std::initializer_list<const std::optional<std::string>*> texts) {
    for (const std::optional<std::string>* text : texts) {
      if (Filled(*text)) return **text;
    }
    return {};
  }

  void TakeAddress(const std::vector<std::string>& lines) {
    if (!address) {
      address = lines;
      return;
    }
    if (lines.empty()) return;
    notices.push_back("ADR \"" + Joined(lines, ", ") + "\" has no place: only the first address is taken");
  }

  void TakeEmail(std::string_view value) {
    const std::string_view email = TrimBlanksAndTabs(value);
    if (!email.empty()) emailLines.push_back({"@" + std::string(email), "EMAIL"});
  }

  void TakeTelephone(std::string_view value) {
    std::string_view telephone = TrimBlanksAndTabs(value);
    if (StartsWithLetters(telephone, "tel:")) telephone.remove_prefix(4);
    if (!telephone.empty()) noteLines.push_back({"@" + std::string(telephone), "TEL"});
  }

  void TakeNote(std::string_view value) {
    const std::string_view text = TrimBlanksAndTabs(value);
    if (StartsWithLetters(text, kBillingNameNote)) {
      const std::string_view name = TrimBlanksAndTabs(text.substr(kBillingNameNote.size()));
      if (!billingNameNote && !name.empty()) billingNameNote = std::string(name);
      return;
    }
    if (text.starts_with('@')) return noteLines.push_back({std::string(text), "NOTE"});
    if (!text.empty()) notices.push_back("NOTE \"" + std::string(text) + "\" has no place: left out");
  }
};

// The properties the cards' clients have no place for, counted by name.
class UnplacedProperties {
 public:
  void Add(const Card& card) {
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
  static std::string Shortened(std::string_view value) {
    constexpr std::size_t kShown = 40;
    if (value.size() <= kShown) return std::string(value);
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0U) == 0x80U) --cut;
    return std::string(value.substr(0, cut)) + "...";
  }

  struct Seen {
    int cards = 0;
    std::string first;
  };
  std::map<std::string, Seen> byName_;
};

}  // namespace

ImportReading ReadVcardClients(std::string_view bytes, const StoredNameTest& isStored,
                               const ImportOptions& options) {
  ImportReading reading;
  FileEncoding encoding = DetectEncoding(bytes, options.encoding);
  if (encoding.note) reading.notes.push_back(*encoding.note);
  bytes.remove_prefix(encoding.markLength);
  std::string wideText;
  if (IsWideCharset(encoding.charset)) {
    wideText = ConvertToUtf8(bytes, encoding.charset);
    if (wideText.starts_with(kByteOrderMark)) wideText.erase(0, kByteOrderMark.size());
    bytes = wideText;
    encoding.charset.clear();
  }
  std::vector<ClientDraft> drafts;
  UnplacedProperties unplaced;
  std::optional<Card> card;
  int cards = 0;
  ContentLines lines(bytes);
  std::string line;
  bool cut = false;
  Property property;
  while (lines.Next(line, cut)) {
    if (!ParseProperty(line, property)) continue;
    if (cut && card && IsTakenProperty(property.name))
      card->notices.push_back(std::string(property.name) + ": the line is longer than 64 KiB: cut there");
    const bool ofCard = (property.name == "BEGIN" || property.name == "END") &&
                        EqualIgnoringAsciiCase(TrimBlanksAndTabs(property.value), "VCARD");
    if (property.name == "BEGIN" && ofCard) {
      if (card) {
        if (card->nested++ == 0) card->notices.push_back("a vCard inside the card has no place: left out");
        continue;
      }
      if (cards == kMostClientsRead) {
        reading.notes.push_back(NotReadNote({SourcePosition::Kind::kCard, cards + 1}));
        reading.notRead = 1;
        while (lines.Next(line, cut)) {
          if (ParseProperty(line, property) && property.name == "BEGIN" &&
              EqualIgnoringAsciiCase(TrimBlanksAndTabs(property.value), "VCARD"))
            ++reading.notRead;
        }
        break;
      }
      card = Card{};
      card->fileCharset = encoding.charset;
      card->number = ++cards;
      continue;
    }
    if (!card) continue;
    if (property.name == "END" && ofCard) {
      if (card->nested > 0) {
        --card->nested;
        continue;
      }
      drafts.push_back(card->Draft());
      unplaced.Add(*card);
      card.reset();
      continue;
    }
    if (card->nested == 0) card->Take(property);
  }
  if (card) {
    ClientDraft draft = card->Draft();
    draft.refusal = "the file ends inside the card (it has no END:VCARD)";
    drafts.push_back(std::move(draft));
  }
  ImportRules(isStored).TakeAll(drafts, reading);
  unplaced.Report(reading.notes);
  if (cards == 0) reading.failure = "the file holds no vCard (no BEGIN:VCARD line)";
  return reading;
}

}  // namespace custaddr
