#include "tools/import_client.h"

#include <algorithm>
#include <utility>

#include "records/address_file.h"
#include "records/key_file.h"
#include "records/name_index.h"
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

std::string NameForReport(std::string_view paddedName) { return Cp437ToUtf8(TrimBlanks(paddedName)); }

bool IsDigit(std::string_view text) { return text.size() == 1 && text.front() >= '0' && text.front() <= '9'; }

constexpr std::size_t kBillingNameSize = kBillingNameWidth;
constexpr std::size_t kNameLineSize = kNameLineWidth;
constexpr std::size_t kAddressLineSize = kAddressLineWidth;
constexpr std::size_t kReLineSize = kReLineWidth;

// The texts of one client after the conversion, with what it reported.
struct Converted {
  ImportedClient client;
  std::vector<std::string> reports;
  std::optional<std::string> refusal;
};

// A billing name given in the file: counted as typed, so one longer than the
// field is refused rather than cut; blanks round it, as a spreadsheet's cell
// may have, do not count.
std::optional<std::string> GivenBillingName(std::string_view utf8, Converted& converted) {
  const std::string text = ImportText(utf8, std::string::npos, "billing name", converted.reports);
  const std::string_view typed = TrimBlanks(text);
  if (typed.size() > kBillingNameSize) {
    converted.refusal = "billing name " + Quoted(typed) + " is too long";
    return std::nullopt;
  }
  return NormalisedBillingName(typed);
}

// A billing name made from the name line as the adding prompt would take it
// typed: cut to the field, since nobody typed it.
std::string MadeBillingName(std::string_view nameLine, Converted& converted) {
  std::string name = NormaliseInput(nameLine);
  if (name.size() > kBillingNameSize) {
    name.resize(kBillingNameSize);
    converted.reports.push_back("billing name " + Quoted(name) + " made from the name line, cut to " +
                                std::to_string(kBillingNameSize) + " characters");
  }
  return NormalisedBillingName(name);
}

void ConvertTexts(const ClientDraft& draft, Converted& converted) {
  ImportedClient& client = converted.client;
  client.nameLine = ImportText(draft.nameLine, kNameLineSize, "name line", converted.reports);
  for (std::size_t i = 0; i < client.addressLines.size(); ++i) {
    client.addressLines[i] = ImportText(draft.addressLines[i], kAddressLineSize,
                                        "address line " + std::to_string(i + 1), converted.reports);
  }
  client.reLine = ImportText(draft.reLine, kReLineSize, "RE line", converted.reports);
  const std::string rate =
      ImportText(draft.rateVersion, std::string::npos, "rate version", converted.reports);
  const std::string_view rateVersion = TrimBlanks(rate);
  // The adding screen starts the rate version at "0" and takes one digit key.
  if (rateVersion.empty()) {
    client.rateVersion = "0";
  } else if (IsDigit(rateVersion)) {
    client.rateVersion = std::string(rateVersion);
  } else {
    converted.refusal = "rate version " + Quoted(rateVersion) + " is not a digit";
  }
  client.startBalance = draft.startBalance;
  client.charges = draft.charges;
  client.credits = draft.credits;
}

}  // namespace

std::string SourcePosition::Text() const {
  return (kind == Kind::kRow ? "row " : "card ") + std::to_string(number);
}

std::string ImportReport::Line() const { return at.Text() + ": " + message; }

std::string ImportText(std::string_view utf8, std::size_t width, std::string_view label,
                       std::vector<std::string>& reports) {
  std::string text;
  int standIns = 0;
  int blanks = 0;
  int leftOut = 0;
  const std::u32string characters = DecodeUtf8Leniently(utf8);
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char32_t character = characters[i];
    if (character == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n') continue;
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
  text.erase(text.find_last_not_of(' ') + 1);
  if (text.size() > width) {
    text.resize(width);
    text.erase(text.find_last_not_of(' ') + 1);
    reports.push_back(std::string(label) + " cut to " + std::to_string(width) + " characters");
  }
  return text;
}

std::string NormalisedBillingName(std::string_view cp437) {
  std::string name = NormaliseInput(cp437);
  name.resize(kBillingNameSize, ' ');
  return name;
}

ImportRules::ImportRules(StoredNameTest isStored) : isStored_(std::move(isStored)) {}

void ImportRules::ShareAddress(std::string_view utf8, const std::vector<ImportedClient>& taken,
                               ImportedClient& client, std::vector<std::string>& reports) const {
  std::vector<std::string> conversion;
  const std::string text = ImportText(utf8, std::string::npos, "", conversion);
  const std::string_view typed = TrimBlanks(text);
  if (typed.empty()) return;
  const std::string unknown = "shares the address of " + Quoted(typed) + ", ";
  const std::string ownAddress = ": its own address is taken";
  if (typed.size() > kBillingNameSize) {
    reports.push_back(unknown + "which is too long for a billing name" + ownAddress);
    return;
  }
  const std::string target = NormalisedBillingName(typed);
  if (const auto earlier = taken_.find(target); earlier != taken_.end()) {
    client.sharesAddressOf = target;
    const ImportedClient& first = taken[earlier->second];
    if (first.nameLine != client.nameLine || first.addressLines != client.addressLines) {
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

void ImportRules::Take(const ClientDraft& draft, ImportReading& reading) {
  const auto refuse = [&](std::string_view why) {
    reading.reports.push_back({draft.source, "refused: " + std::string(why), true});
    ++reading.refused;
  };
  if (draft.refusal) return refuse(*draft.refusal);

  Converted converted;
  converted.reports = draft.notices;
  ImportedClient& client = converted.client;
  client.source = draft.source;
  ConvertTexts(draft, converted);
  if (converted.refusal) return refuse(*converted.refusal);
  // A name line with the removal marker would free the record for the next
  // client to overwrite.
  if (MarksRemovedAddress(client.nameLine)) return refuse("the name line begins with the removal marker");

  const std::optional<std::string> name = draft.billingName ? GivenBillingName(*draft.billingName, converted)
                                                            : MadeBillingName(client.nameLine, converted);
  if (converted.refusal) return refuse(*converted.refusal);
  if (TrimBlanks(*name).empty()) return refuse("no billing name");
  // Every removed entry carries the marker, so it counts as stored.
  if (*name == kRemovalMarker) return refuse("the billing name is the removal marker");
  if (const auto earlier = taken_.find(*name); earlier != taken_.end()) {
    return refuse("billing name " + NameForReport(*name) + " is taken earlier in the file, at " +
                  reading.clients[earlier->second].source.Text());
  }
  if (isStored_ && isStored_(*name))
    return refuse("billing name " + NameForReport(*name) + " already exists");
  client.billingName = *name;

  if (draft.sharesAddressOf) ShareAddress(*draft.sharesAddressOf, reading.clients, client, converted.reports);
  taken_.emplace(client.billingName, reading.clients.size());
  for (std::string& report : converted.reports) reading.reports.push_back({client.source, std::move(report)});
  reading.clients.push_back(std::move(client));
}

}  // namespace custaddr
