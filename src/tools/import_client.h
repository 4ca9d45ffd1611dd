#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace custaddr {

// The columns of the client list's CSV header, in the order the export
// writes them. A reader finds them by name, in any order.
inline constexpr std::array<std::string_view, 13> kCsvColumnNames = {
    "Billing Name", "Name",          "Address 1", "Address 2", "Address 3", "Address 4",         "RE Line",
    "Rate Version", "Start Balance", "Charges",   "Credits",   "Total Due", "Shares Address Of",
};

// Where a client stands in the file it came from: a CSV row, numbered as a
// spreadsheet numbers them (the header is row 1), or a vCard (the first card
// is card 1).
struct SourcePosition {
  enum class Kind { kRow, kCard };
  Kind kind = Kind::kRow;
  int number = 0;

  std::string Text() const;  // "row 7", "card 2"
  bool operator==(const SourcePosition&) const = default;
};

// One line of what an import tells the operator: a refusal, a stand-in, a
// cut, or a part of the file left out. UTF-8, as it goes to standard error.
struct ImportReport {
  SourcePosition at;
  std::string message;
  bool refusal = false;

  std::string Line() const;  // "row 7: name line cut to 28 characters"
};

// A client to add, its texts in CP437 as the adding dialogue takes them:
// each at most as long as its field, without trailing blanks.
struct ImportedClient {
  SourcePosition source;
  std::string billingName;                  // 12 bytes, padded with blanks
  std::string nameLine;                     // at most 28
  std::array<std::string, 4> addressLines;  // at most 25 each
  std::string reLine;                       // at most 32
  std::string rateVersion = "0";            // one digit
  // The amounts of the current period; absent where the file gives none.
  std::optional<double> startBalance;
  std::optional<double> charges;
  std::optional<double> credits;
  // The billing name (12 bytes, padded) of a client stored or taken earlier
  // from the same file whose address record this client shares; its own
  // name and address lines are then not to be written.
  std::optional<std::string> sharesAddressOf;
};

// Whether a billing name (12 bytes, padded) is stored in the billing code
// already: the name index's answer, plugged in by the writer.
using StoredNameTest = std::function<bool(std::string_view billingName)>;

// How a reader takes a file.
struct ImportOptions {
  // The iconv name of the file's character set (--encoding); none: found
  // from the bytes.
  std::optional<std::string> encoding;
};

// What a reader makes of a whole file.
struct ImportReading {
  std::vector<ImportedClient> clients;  // to add, in the file's order
  std::vector<ImportReport> reports;    // in the file's order
  std::vector<std::string> notes;       // about the whole file, such as its character set
  int refused = 0;
  // Rows or cards beyond kMostClientsRead, not read (a note says so).
  int notRead = 0;
  // Why nothing can be taken from the file at all (no header, no card).
  std::optional<std::string> failure;
};

// The most rows or cards a reader takes from one file: five times what a
// billing code holds, so that the reading stays within bounded memory
// whatever the file.
inline constexpr int kMostClientsRead = 5000;
// The note on what a reader leaves unread beyond them.
std::string NotReadNote(const SourcePosition& first);

// What a reader found for one client, before the adding dialogue's rules:
// the texts as UTF-8, as the file holds them.
struct ClientDraft {
  SourcePosition source;
  std::optional<std::string> billingName;  // absent: made from the name line
  std::string nameLine;
  std::array<std::string, 4> addressLines;
  std::string reLine;
  std::string rateVersion;
  std::optional<double> startBalance;
  std::optional<double> charges;
  std::optional<double> credits;
  std::optional<std::string> sharesAddressOf;
  std::vector<std::string> notices;    // what the reader left out or changed
  std::optional<std::string> refusal;  // why the reader cannot take the client
};

// The rules of the adding dialogue for the clients of one file, in the
// file's order, so a billing name taken once is refused the next time.
class ImportRules {
 public:
  explicit ImportRules(StoredNameTest isStored = {});

  // Takes the clients of a whole file in order into `reading`, each with a
  // report of every stand-in and cut, or, refused, only the report of why;
  // the billing names the file gives are kept free of the names made for the
  // clients before them.
  void TakeAll(const std::vector<ClientDraft>& drafts, ImportReading& reading);

 private:
  // What the file does with a billing name: where it gives it first, and the
  // position in the reading's clients of the client that took it.
  struct NameUse {
    std::optional<SourcePosition> given;
    std::optional<std::size_t> taken;
  };
  // A billing name given in the file, read once: what reading it reported,
  // and the name it gives (padded), or why it gives none; and its entry in
  // names_ once the file's names are known.
  struct GivenName {
    std::vector<std::string> reports;
    std::optional<std::string> name;
    std::optional<std::string> refusal;
    NameUse* use = nullptr;
  };
  static void ReadGivenName(std::string_view utf8, GivenName& given);

  // As Take, with the draft's billing name read already.
  void Take(const ClientDraft& draft, const GivenName& given, ImportReading& reading);

  // Sets the client's sharesAddressOf from the text of the file when it names
  // a client stored or taken before; reports it when it does not.
  void ShareAddress(std::string_view utf8, const std::vector<ImportedClient>& taken, ImportedClient& client,
                    std::vector<std::string>& reports) const;

  // Whether a billing name (padded) is stored, taken earlier in the file or
  // given in it; and which of these, for the report.
  bool IsTaken(const std::string& name) const;
  std::string Taker(const std::string& name) const;
  // The client's texts and billing name by the adding dialogue's rules, and
  // the name's entry in names_ when it has one; why the client is refused,
  // if it is.
  std::optional<std::string> Convert(const ClientDraft& draft, const GivenName& given,
                                     const std::vector<ImportedClient>& taken, ImportedClient& client,
                                     std::vector<std::string>& reports, NameUse*& use);
  // A billing name made from the name line (TypeableName), with a number at
  // its end when it is taken, reported in `reports`; none, with the
  // refusal set, when the name line gives no letter or digit.
  std::optional<std::string> MadeBillingName(std::string_view nameLine, std::vector<std::string>& reports,
                                             std::optional<std::string>& refusal);

  StoredNameTest isStored_;
  std::unordered_map<std::string, NameUse> names_;  // by billing name (padded)
  // For each typeable name a made name was numbered from, the number last
  // found free: names are only ever taken, never freed, so the numbers below
  // it stay taken and a file of many equal names is not searched from 2 each
  // time.
  std::unordered_map<std::string, int> madeNumbers_;
};

// The typed characters of a UTF-8 text as CP437 bytes, as the keyboard gives
// them: a character without a CP437 form (or a byte that is no UTF-8) becomes
// the stand-in "?", a line break or a tab a blank, other control characters
// are left out. Trailing blanks go, and the text is cut to `width`; each of
// these is reported as "<label>: ..." in `reports`.
std::string ImportText(std::string_view utf8, std::size_t width, std::string_view label,
                       std::vector<std::string>& reports);

// The capital letters A to Z and the digits of a UTF-8 text, at most 12, as a
// billing name anybody can type at the look-up prompt: a small letter becomes
// its capital, a Latin letter with an accent its plain letter (é as E, ß as
// SS, ø as O), every other character is left out.
std::string TypeableName(std::string_view utf8);

}  // namespace custaddr
