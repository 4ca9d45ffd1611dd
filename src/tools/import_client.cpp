#include "tools/import_client.h"

#include <algorithm>
#include <array>
#include <utility>

#include "records/address_file.h"
#include "records/billing_name.h"
#include "records/key_file.h"
#include "text/cp437.h"
#include "text/text.h"

namespace custaddr {

namespace {

bool IsBreakOrTab(char32_t character) {
  return character == U'\n' || character == U'\r' || character == U'\t';
}

bool IsControl(char32_t character) {
  return character < 32 || character == 127 || (character >= 0x80 && character < 0xA0);
}

std::string Count(int count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string Quoted(std::string_view cp437) { return "\"" + Cp437ToUtf8(cp437) + "\""; }

// A billing name in a report; the blank billing name in words, since its
// blanks alone would vanish into the line.
std::string NameForReport(std::string_view paddedName) {
  const std::string_view trimmed = TrimBlanks(paddedName);
  return trimmed.empty() ? "the blank billing name" : Cp437ToUtf8(trimmed);
}
std::string BillingNameForReport(std::string_view paddedName) {
  return TrimBlanks(paddedName).empty() ? NameForReport(paddedName)
                                        : "billing name " + NameForReport(paddedName);
}
std::string TrimmedName(std::string_view paddedName) { return std::string(TrimBlanks(paddedName)); }

bool IsDigit(std::string_view text) { return text.size() == 1 && text.front() >= '0' && text.front() <= '9'; }

constexpr std::size_t kBillingNameSize = kBillingNameWidth;
constexpr std::size_t kNameLineSize = kNameLineWidth;
constexpr std::size_t kAddressLineSize = kAddressLineWidth;
constexpr std::size_t kReLineSize = kReLineWidth;

// A cell of blanks alone, as the file holds it, is the blank billing name, as
// a line of blanks at the adding prompt gives it; an empty cell gives none.
bool IsBlankBillingName(std::string_view text) { return !text.empty() && TrimBlanks(text).empty(); }

// The plain capital letters of the Latin letters from U+00C0 to U+017F, as
// a typist without the accent would write them; empty where none fits.
struct PlainLetters {
  char32_t first;
  char32_t last;
  std::string_view plain;
};
constexpr PlainLetters kPlainLetters[] = {
    {0xC0, 0xC5, "A"},   {0xC6, 0xC6, "AE"},  {0xC7, 0xC7, "C"},   {0xC8, 0xCB, "E"},    {0xCC, 0xCF, "I"},
    {0xD0, 0xD0, "D"},   {0xD1, 0xD1, "N"},   {0xD2, 0xD6, "O"},   {0xD8, 0xD8, "O"},    {0xD9, 0xDC, "U"},
    {0xDD, 0xDD, "Y"},   {0xDE, 0xDE, "TH"},  {0xDF, 0xDF, "SS"},  {0xE0, 0xE5, "A"},    {0xE6, 0xE6, "AE"},
    {0xE7, 0xE7, "C"},   {0xE8, 0xEB, "E"},   {0xEC, 0xEF, "I"},   {0xF0, 0xF0, "D"},    {0xF1, 0xF1, "N"},
    {0xF2, 0xF6, "O"},   {0xF8, 0xF8, "O"},   {0xF9, 0xFC, "U"},   {0xFD, 0xFD, "Y"},    {0xFE, 0xFE, "TH"},
    {0xFF, 0xFF, "Y"},   {0x100, 0x105, "A"}, {0x106, 0x10D, "C"}, {0x10E, 0x111, "D"},  {0x112, 0x11B, "E"},
    {0x11C, 0x123, "G"}, {0x124, 0x127, "H"}, {0x128, 0x131, "I"}, {0x132, 0x133, "IJ"}, {0x134, 0x135, "J"},
    {0x136, 0x138, "K"}, {0x139, 0x142, "L"}, {0x143, 0x14B, "N"}, {0x14C, 0x151, "O"},  {0x152, 0x153, "OE"},
    {0x154, 0x159, "R"}, {0x15A, 0x161, "S"}, {0x162, 0x167, "T"}, {0x168, 0x173, "U"},  {0x174, 0x175, "W"},
    {0x176, 0x178, "Y"}, {0x179, 0x17E, "Z"}, {0x17F, 0x17F, "S"}, {0x218, 0x219, "S"},  {0x21A, 0x21B, "T"},
};

// What a character gives a typeable billing name: a capital letter A to Z
// or a digit; nothing for any other character.
std::string_view PlainOf(char32_t character, char& ascii) {
  if (character >= U'a' && character <= U'z') character -= U'a' - U'A';
  if ((character >= U'A' && character <= U'Z') || (character >= U'0' && character <= U'9')) {
    ascii = static_cast<char>(character);
    return {&ascii, 1};
  }
  for (const PlainLetters& letters : kPlainLetters) {
    if (character >= letters.first && character <= letters.last) return letters.plain;
  }
  return {};
}

}  // namespace

std::string TypeableName(std::string_view utf8) {
  std::string name;
  for (const char32_t character : DecodeUtf8Leniently(utf8)) {
    char ascii = 0;
    name += PlainOf(character, ascii);
    if (name.size() >= kBillingNameSize) break;
  }
  if (name.size() > kBillingNameSize) name.resize(kBillingNameSize);
  return name;
}

namespace {

// The client's texts as the adding dialogue takes them; why it is refused,
// if it is.
std::optional<std::string> ConvertTexts(const ClientDraft& draft, ImportedClient& client,
                                        std::vector<std::string>& reports) {
  client.nameLine = ImportText(draft.nameLine, kNameLineSize, "name line", reports);
  constexpr std::array<std::string_view, 4> kAddressLineLabels = {"address line 1", "address line 2",
                                                                  "address line 3", "address line 4"};
  static_assert(kAddressLineLabels.size() == std::tuple_size_v<decltype(client.addressLines)>);
  for (std::size_t i = 0; i < client.addressLines.size(); ++i) {
    client.addressLines[i] =
        ImportText(draft.addressLines[i], kAddressLineSize, kAddressLineLabels[i], reports);
  }
  client.reLine = ImportText(draft.reLine, kReLineSize, "RE line", reports);
  client.startBalance = draft.startBalance;
  client.charges = draft.charges;
  client.credits = draft.credits;
  const std::string rate = ImportText(draft.rateVersion, std::string::npos, "rate version", reports);
  const std::string_view rateVersion = TrimBlanks(rate);
  // The adding screen starts the rate version at "0" and takes one digit key.
  if (rateVersion.empty()) {
    client.rateVersion = "0";
  } else if (IsDigit(rateVersion)) {
    client.rateVersion = std::string(rateVersion);
  } else {
    return "rate version " + Quoted(rateVersion) + " is not a digit";
  }
  return std::nullopt;
}

}  // namespace

std::string SourcePosition::Text() const {
  return (kind == Kind::kRow ? "row " : "card ") + std::to_string(number);
}

std::string ImportReport::Line() const { return at.Text() + ": " + message; }

namespace {

// The keys of a text that is not all printable ASCII, with the reports of
// what became of the characters that are no key of their own.
std::string TypedKeys(std::string_view utf8, std::string_view label, std::vector<std::string>& reports) {
  std::string text;
  text.reserve(utf8.size());
  int standIns = 0;
  int blanks = 0;
  int leftOut = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character next = FirstUtf8Character(utf8.substr(at));
    const char32_t character = next.character;
    at += next.wellFormed ? next.length : 1;
    if (character == U'\r' && at < utf8.size() && utf8[at] == '\n') continue;
    if (IsBreakOrTab(character)) {
      text += ' ';
      ++blanks;
      continue;
    }
    if (IsControl(character)) {
      ++leftOut;
      continue;
    }
    const auto key = character == kReplacementCharacter ? kStandInKey : TypedKey(character);
    if (!key) {
      ++leftOut;
      continue;
    }
    if (*key == kStandInKey && character != U'?') ++standIns;
    text += static_cast<char>(*key);
  }
  const std::string prefix = std::string(label) + ": ";
  if (standIns > 0)
    reports.push_back(prefix + Count(standIns, "character", "characters") +
                      " without a CP437 form became \"?\"");
  if (blanks > 0)
    reports.push_back(prefix + Count(blanks, "line break or tab", "line breaks or tabs") + " became blanks");
  if (leftOut > 0)
    reports.push_back(prefix + Count(leftOut, "control character", "control characters") + " left out");
  return text;
}

}  // namespace

std::string ImportText(std::string_view utf8, std::size_t width, std::string_view label,
                       std::vector<std::string>& reports) {
  if (utf8.empty()) return {};
  // Most texts are printable ASCII, which the keyboard gives as it stands.
  const bool plain = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= ' ' && c <= '~'; });
  const std::string keys = plain ? std::string() : TypedKeys(utf8, label, reports);
  std::string_view text = TrimTrailingBlanks(plain ? utf8 : keys);
  if (text.size() > width) {
    text = TrimTrailingBlanks(text.substr(0, width));
    reports.push_back(std::string(label) + " cut to " + std::to_string(width) + " characters");
  }
  return std::string(text);
}

ImportRules::ImportRules(StoredNameTest isStored) : isStored_(std::move(isStored)) {}

void ImportRules::ShareAddress(std::string_view utf8, const std::vector<ImportedClient>& taken,
                               ImportedClient& client, std::vector<std::string>& reports) const {
  // An empty cell or property names no client.
  if (utf8.empty()) return;
  std::vector<std::string> conversion;
  const std::string text = ImportText(utf8, std::string::npos, "", conversion);
  const std::string_view typed = TrimBlanks(text);
  if (typed.empty() && !IsBlankBillingName(utf8)) return;
  const std::string unknown = "shares the address of " + Quoted(typed) + ", ";
  const std::string ownAddress = ": its own address is taken";
  if (BillingNameTooLong(typed)) {
    reports.push_back(unknown + "which is too long for a billing name" + ownAddress);
    return;
  }
  const std::string target = NormalisedBillingName(typed);
  if (const auto earlier = names_.find(target); earlier != names_.end() && earlier->second.taken) {
    client.sharesAddressOf = target;
    const ImportedClient& first = taken[*earlier->second.taken];
    const bool givesLines =
        !client.nameLine.empty() || std::any_of(client.addressLines.begin(), client.addressLines.end(),
                                                [](const std::string& line) { return !line.empty(); });
    if (givesLines && (first.nameLine != client.nameLine || first.addressLines != client.addressLines)) {
      reports.push_back("its name and address lines differ from those of " + NameForReport(target) +
                        ", whose address it shares: those of " + NameForReport(target) + " are kept");
    }
    return;
  }
  if (isStored_ && isStored_(target)) {
    client.sharesAddressOf = target;
    return;
  }
  reports.push_back(unknown + "which is neither stored nor earlier in the file" + ownAddress);
}

bool ImportRules::IsTaken(const std::string& name) const {
  // An entry is made only for a name the file gives or a client takes.
  return names_.contains(name) || (isStored_ && isStored_(name));
}

// A billing name given in the file: counted as typed, so one longer than the
// field is refused rather than cut; blanks round it, as a spreadsheet's cell
// may have, do not count.
void ImportRules::ReadGivenName(std::string_view utf8, GivenName& given) {
  const std::string text = ImportText(utf8, std::string::npos, "billing name", given.reports);
  const std::string_view typed = TrimBlanks(text);
  if (IsBlankBillingName(utf8)) {
    given.name = PaddedBillingName("");
  } else if (typed.empty()) {
    given.refusal = "no billing name";
  } else if (BillingNameTooLong(typed)) {
    given.refusal = "billing name " + Quoted(typed) + " is too long";
  } else {
    given.name = NormalisedBillingName(typed);
  }
}

void ImportRules::TakeAll(const std::vector<ClientDraft>& drafts, ImportReading& reading) {
  std::vector<GivenName> givenNames(drafts.size());
  names_.reserve(names_.size() + drafts.size());
  for (std::size_t i = 0; i < drafts.size(); ++i) {
    if (!drafts[i].billingName) continue;
    GivenName& given = givenNames[i];
    ReadGivenName(*drafts[i].billingName, given);
    if (!given.name) continue;
    given.use = &names_[*given.name];
    if (!given.use->given) given.use->given = drafts[i].source;
  }
  reading.clients.reserve(reading.clients.size() + drafts.size());
  for (std::size_t i = 0; i < drafts.size(); ++i) Take(drafts[i], givenNames[i], reading);
}

std::string ImportRules::Taker(const std::string& name) const {
  const auto use = names_.find(name);
  if (use != names_.end() && use->second.taken) return " is taken earlier in the file";
  if (use != names_.end() && use->second.given) return " is given at " + use->second.given->Text();
  return " exists";
}

std::optional<std::string> ImportRules::MadeBillingName(std::string_view nameLine,
                                                        std::vector<std::string>& reports,
                                                        std::optional<std::string>& refusal) {
  const std::string plain = TypeableName(nameLine);
  if (plain.empty()) {
    refusal = TrimBlanks(nameLine).empty() ? "no billing name"
                                           : "no billing name: the name line has no letter A to Z or digit";
    return std::nullopt;
  }
  std::string name = NormalisedBillingName(plain);
  std::string why;
  if (IsTaken(name)) {
    why = TrimmedName(name) + Taker(name);
    for (int& number = madeNumbers_.try_emplace(plain, 2).first->second;; ++number) {
      const std::string digits = std::to_string(number);
      name = NormalisedBillingName(plain.substr(0, std::min(plain.size(), kBillingNameSize - digits.size())) +
                                   digits);
      if (!IsTaken(name)) break;
    }
  }
  reports.push_back("billing name " + TrimmedName(name) + " made from the name line" +
                    (why.empty() ? "" : " (" + why + ")"));
  return name;
}

std::optional<std::string> ImportRules::Convert(const ClientDraft& draft, const GivenName& given,
                                                const std::vector<ImportedClient>& taken,
                                                ImportedClient& client, std::vector<std::string>& reports,
                                                NameUse*& use) {
  client.source = draft.source;
  if (auto refusal = ConvertTexts(draft, client, reports)) return refusal;
  // A name line with the removal marker would free the record for the next
  // client to overwrite.
  if (MarksRemovedAddress(client.nameLine)) return "the name line begins with the removal marker";

  if (draft.billingName) {
    reports.insert(reports.end(), given.reports.begin(), given.reports.end());
    if (given.refusal) return given.refusal;
    client.billingName = *given.name;
  } else {
    std::optional<std::string> refusal;
    std::optional<std::string> made = MadeBillingName(draft.nameLine, reports, refusal);
    if (!made) return refusal;
    client.billingName = std::move(*made);
  }
  const std::string& name = client.billingName;
  if (MarksRemovedName(name)) return "the billing name is the removal marker";
  use = given.use;
  if (!use) {
    const auto entry = names_.find(name);
    if (entry != names_.end()) use = &entry->second;
  }
  if (use && use->taken) {
    return BillingNameForReport(name) + " is taken earlier in the file, at " +
           taken[*use->taken].source.Text();
  }
  if (isStored_ && isStored_(name)) return BillingNameForReport(name) + " already exists";

  if (draft.sharesAddressOf) ShareAddress(*draft.sharesAddressOf, taken, client, reports);
  return std::nullopt;
}

void ImportRules::Take(const ClientDraft& draft, const GivenName& given, ImportReading& reading) {
  const auto refuse = [&](std::string_view why) {
    reading.reports.push_back({draft.source, "refused: " + std::string(why), true});
    ++reading.refused;
  };
  if (draft.refusal) return refuse(*draft.refusal);

  // Built where it is kept; taken away again when refused.
  ImportedClient& client = reading.clients.emplace_back();
  std::vector<std::string> reports = draft.notices;
  NameUse* use = nullptr;
  if (const auto refusal = Convert(draft, given, reading.clients, client, reports, use)) {
    reading.clients.pop_back();
    return refuse(*refusal);
  }
  (use ? *use : names_[client.billingName]).taken = reading.clients.size() - 1;
  for (std::string& report : reports) reading.reports.push_back({client.source, std::move(report)});
}

std::string NotReadNote(const SourcePosition& first) {
  return first.Text() + " and those after it are not read: an import reads at most " +
         std::to_string(kMostClientsRead) + " clients of a file";
}

}  // namespace custaddr
