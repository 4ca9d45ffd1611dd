/*
 * Checks two stages of taking clients from a file: ImportText, which turns UTF-8 text into a CP437
 * line of limited width, and ImportRules, which turns drafts into padded clients, report lines and
 * a count of refusals. The cases sit in tables, and small helpers build a ClientDraft and wrap it
 * with a rate version, a shared address, a notice or a refusal. A table's drafts go to TakeAll as
 * one list, since the outcome for one draft can depend on drafts before and after it. The reading
 * is then compared as text through Summaries and ReportLines.
 */
#include "tools/import_client.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tools/import_summary.h"

namespace custaddr::test {
namespace {

// A CR LF counts as one break, so "one\r\ntwo\tthree" reports 2: one for the pair, one for the
// tab. Trailing blanks go without a report, which is why "cr\ronly\r\n" ends at "only" although
// its last break became a blank too. Leading blanks stay. A "?" that stood in the text is not
// counted among those put in for a missing character.
TEST(ImportClientTest, TextTurnsIntoCp437AsTypedKeysDo) {
  const struct {
    const char* utf8;
    // Counted in CP437 characters, one byte each, not in UTF-8 bytes. The two texts of 30
    // characters are cut to 28; in the second the 28th is a blank, so 27 remain.
    std::size_t width;
    const char* cp437;
    std::vector<std::string> reports;
  } kCases[] = {
      {"J\u00f6rg M\u00fcller", 28, "J\x94rg M\x81ller", {}},
      {"\u0141ukasz \u20ac", 28, "?ukasz ?", {"name line: 2 characters without a CP437 form became \"?\""}},
      // The glyph of a control code is no key the keyboard gives.
      {"smile \u263a", 28, "smile ?", {"name line: 1 character without a CP437 form became \"?\""}},
      {"a literal ?", 28, "a literal ?", {}},
      {"bad \xC3 byte", 28, "bad ? byte", {"name line: 1 character without a CP437 form became \"?\""}},
      {"one\r\ntwo\tthree", 28, "one two three", {"name line: 2 line breaks or tabs became blanks"}},
      // A lone CR is a break of its own; a CR LF at the very end is one.
      {"cr\ronly\r\n", 28, "cr only", {"name line: 2 line breaks or tabs became blanks"}},
      // A character cut short at the end of the text: each of its bytes.
      {"cut \xE2\x82", 28, "cut ??", {"name line: 2 characters without a CP437 form became \"?\""}},
      {"bell\x07 and \u0085next", 28, "bell and next", {"name line: 2 control characters left out"}},
      {"trailing   ", 28, "trailing", {}},
      {"  leading", 28, "  leading", {}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
       28,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ01",
       {"name line cut to 28 characters"}},
      // The cut leaves no trailing blank either.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0 23",
       28,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ0",
       {"name line cut to 28 characters"}},
  };
  for (const auto& c : kCases) {
    // Starts empty for each case, so that comparing the whole list also catches a report too many.
    std::vector<std::string> reports;
    EXPECT_EQ(ImportText(c.utf8, c.width, "name line", reports), c.cp437) << c.utf8;
    EXPECT_EQ(reports, c.reports) << c.utf8;
  }
}

// The three forms of billingName mean different things to the rules: nullopt has the name made
// from the name line, "" is refused, and blanks alone give the blank billing name.
ClientDraft Draft(int rowNo, std::optional<std::string> billingName, std::string nameLine = "Name") {
  ClientDraft draft;
  // The report lines name this position, so row 2 here becomes the "row 2: " that the expected
  // texts begin with.
  draft.source = {SourcePosition::Kind::kRow, rowNo};
  draft.billingName = std::move(billingName);
  draft.nameLine = std::move(nameLine);
  return draft;
}

// Takes the draft by value and hands it back, as the other wrappers do, so that they can be nested
// around Draft inside a table.
ClientDraft WithRate(ClientDraft draft, std::string rateVersion) {
  draft.rateVersion = std::move(rateVersion);
  return draft;
}

ClientDraft Sharing(ClientDraft draft, std::string sharesAddressOf, std::string line1 = "") {
  draft.sharesAddressOf = std::move(sharesAddressOf);
  draft.addressLines[0] = std::move(line1);
  return draft;
}

// Stands in for a remark the reader made before the rules ran; it is reported ahead of what the
// rules themselves add.
ClientDraft WithNotice(ClientDraft draft, std::string notice) {
  draft.notices.push_back(std::move(notice));
  return draft;
}

// A draft the reader has already given up. The rules still get it, so that it is counted and
// reported in its place, but its notices are dropped.
ClientDraft RefusedByReader(ClientDraft draft, std::string why) {
  draft.refusal = std::move(why);
  return draft;
}

// Length is judged before blanks are taken out: "abcdef ghijkl" has 13 characters as typed and is
// refused, though 12 letters would fit, while "abcdef ghijk" has 12 and becomes ABCDEFGHIJK. A
// refused draft leaves its name free: JONES fails at row 4 for its rate version, and "jones" is
// taken at row 5. A client that shares an address keeps its own lines in the reading even where
// the report says those of the other are kept.
TEST(ImportClientTest, TheAddingDialoguesRules) {
  // Two characters over the 28 of a name line, so a draft that is not refused reports a cut.
  const std::string kLong(30, 'x');
  const struct {
    const char* what;
    std::vector<ClientDraft> drafts;
    // A case that leaves out the third value expects no refusals, since refused defaults to 0.
    ExpectedReading expected;
  } kCases[] = {
      {"a given billing name is normalised as typed and padded",
       {Draft(2, "  sm ith  ")},
       {{"SMITH | name: Name | rate: 0"}, {}}},
      {"counted as typed, inner blanks included, a name too long is refused",
       {Draft(2, "ABCDEFGHIJKLM"), Draft(3, "abcdef ghijkl"), Draft(4, "abcdef ghijk")},
       {{"ABCDEFGHIJK | name: Name | rate: 0"},
        {"row 2: refused: billing name \"ABCDEFGHIJKLM\" is too long",
         "row 3: refused: billing name \"abcdef ghijkl\" is too long"},
        2}},
      {"an empty billing name is refused; one of blanks alone is the blank billing name",
       {Draft(2, ""), Draft(3, "   "), Draft(4, std::nullopt, ""), Draft(5, " ")},
       {{" | name: Name | rate: 0"},
        {"row 2: refused: no billing name", "row 4: refused: no billing name",
         "row 5: refused: the blank billing name is taken earlier in the file, at row 3"},
        3}},
      {"the removal marker is refused as a billing name and at the start of a name line",
       {Draft(2, "||||||||.|||"), Draft(3, "A", "||||||||.||| left")},
       {{},
        {"row 2: refused: the billing name is the removal marker",
         "row 3: refused: the name line begins with the removal marker"},
        2}},
      {"a billing name taken earlier in the file is refused; one refused earlier is not taken",
       {Draft(2, "smith"), Draft(3, "SMITH"), WithRate(Draft(4, "JONES"), "x"), Draft(5, "jones")},
       {{"SMITH | name: Name | rate: 0", "JONES | name: Name | rate: 0"},
        {"row 3: refused: billing name SMITH is taken earlier in the file, at row 2",
         "row 4: refused: rate version \"x\" is not a digit"},
        2}},
      {"a billing name already stored is refused",
       {Draft(2, "STORED"), Draft(3, "NEW")},
       {{"NEW | name: Name | rate: 0"}, {"row 2: refused: billing name STORED already exists"}, 1}},
      {"made from the name line, the billing name is typeable, cut rather than refused, and numbered when "
       "taken",
       {Draft(2, std::nullopt, "Brown & Co"), Draft(3, std::nullopt, "Smith and Sons Hardware"),
        Draft(4, std::nullopt, "Marie-Th\u00e9r\u00e8se Koch"),
        Draft(5, std::nullopt, "Marie-Th\u00e9r\u00e8se Nowak"), Draft(6, std::nullopt, "Stored"),
        Draft(7, "STORED2"), Draft(8, std::nullopt, "stored"),
        Draft(9, std::nullopt, "Stra\u00dfe \u00d8rsted \u0141\u00f3d\u017a"),
        Draft(10, std::nullopt, "\u674e \u2014 \u5c0f"), Draft(11, std::nullopt, "   ")},
       {{"BROWNCO | name: Brown & Co | rate: 0", "SMITHANDSONS | name: Smith and Sons Hardware | rate: 0",
         "MARIETHERESE | name: Marie-Th\x82r\x8Ase Koch | rate: 0",
         "MARIETHERES2 | name: Marie-Th\x82r\x8Ase Nowak | rate: 0", "STORED3 | name: Stored | rate: 0",
         "STORED2 | name: Name | rate: 0", "STORED4 | name: stored | rate: 0",
         "STRASSEORSTE | name: Stra\xE1"
         "e ?rsted ?\xA2"
         "d? | rate: 0"},
        {"row 2: billing name BROWNCO made from the name line",
         "row 3: billing name SMITHANDSONS made from the name line",
         "row 4: billing name MARIETHERESE made from the name line",
         "row 5: billing name MARIETHERES2 made from the name line (MARIETHERESE is taken earlier in the "
         "file)",
         "row 6: billing name STORED3 made from the name line (STORED exists)",
         "row 8: billing name STORED4 made from the name line (STORED exists)",
         "row 9: name line: 3 characters without a CP437 form became \"?\"",
         "row 9: billing name STRASSEORSTE made from the name line",
         "row 10: refused: no billing name: the name line has no letter A to Z or digit",
         "row 11: refused: no billing name"},
        2}},
      {"the rate version is one digit, \"0\" when there is none",
       {WithRate(Draft(2, "A"), "7"), WithRate(Draft(3, "B"), " "), WithRate(Draft(4, "C"), "12")},
       {{"A | name: Name | rate: 7", "B | name: Name | rate: 0"},
        {"row 4: refused: rate version \"12\" is not a digit"},
        1}},
      {"a refused client reports only its refusal",
       {Draft(2, "TOOLONGBILLINGNAME", kLong),
        WithNotice(RefusedByReader(Draft(3, "A"), "amount"), "notice")},
       {{},
        {"row 2: refused: billing name \"TOOLONGBILLINGNAME\" is too long", "row 3: refused: amount"},
        2}},
      {"the reader's notices come before the cuts",
       {WithNotice(Draft(2, "A", kLong), "1 field left out")},
       {{"A | name: xxxxxxxxxxxxxxxxxxxxxxxxxxxx | rate: 0"},
        {"row 2: 1 field left out", "row 2: name line cut to 28 characters"}}},
      {"an address is shared with a client earlier in the file or stored",
       {Sharing(Draft(2, "BROWN"), "", "1 Main St"), Sharing(Draft(3, "BROWN.2"), "brown", "1 Main St"),
        Sharing(Draft(4, "BROWN.3"), "BROWN", "2 Main St"), Sharing(Draft(5, "OTHER"), "STORED", "x")},
       {{"BROWN | name: Name | 1: 1 Main St | rate: 0",
         "BROWN.2 | name: Name | 1: 1 Main St | rate: 0 | shares: BROWN",
         "BROWN.3 | name: Name | 1: 2 Main St | rate: 0 | shares: BROWN",
         "OTHER | name: Name | 1: x | rate: 0 | shares: STORED"},
        {"row 4: its name and address lines differ from those of BROWN, whose address it shares: those of "
         "BROWN "
         "are kept"}}},
      {"an address shared with a client neither stored nor earlier is the client's own",
       {Sharing(Draft(2, "A"), "LATER", "1 Main St"), Sharing(Draft(3, "B"), "B"),
        Sharing(Draft(4, "C"), "ABCDEFGHIJKLM"), Draft(5, "LATER")},
       {{"A | name: Name | 1: 1 Main St | rate: 0", "B | name: Name | rate: 0", "C | name: Name | rate: 0",
         "LATER | name: Name | rate: 0"},
        {"row 2: shares the address of \"LATER\", which is neither stored nor earlier in the file: its own "
         "address "
         "is taken",
         "row 3: shares the address of \"B\", which is neither stored nor earlier in the file: its own "
         "address is "
         "taken",
         "row 4: shares the address of \"ABCDEFGHIJKLM\", which is too long for a billing name: its own "
         "address "
         "is taken"}}},
  };
  // Names are looked up in their padded form, STORED and six blanks to make 12. The transparent
  // std::less<> is needed for contains to accept a string_view.
  const std::set<std::string, std::less<>> stored = {"STORED      "};
  for (const auto& c : kCases) {
    // New rules and a new reading for each case, so that a name taken in one case cannot count as
    // taken in the next.
    ImportRules rules([&](std::string_view name) { return stored.contains(name); });
    ImportReading reading;
    // The whole list has to go in at once, because a made name also avoids names given further
    // down. "Stored" at row 6 finds STORED stored and STORED2 given at row 7, so it becomes
    // STORED3, and "stored" at row 8 becomes STORED4.
    rules.TakeAll(c.drafts, reading);
    EXPECT_EQ(Summaries(reading), c.expected.clients) << c.what;
    EXPECT_EQ(ReportLines(reading), c.expected.reports) << c.what;
    EXPECT_EQ(reading.refused, c.expected.refused) << c.what;
    // Checked apart from the summaries, which trim the padding and would not show a name of the
    // wrong length.
    for (const ImportedClient& client : reading.clients) EXPECT_EQ(client.billingName.size(), 12U) << c.what;
  }
}

// Eleven equal name lines need one plain name and ten numbered ones. Numbering starts at 2 and
// passes over 4, which row 13 gives, so the last number is 12 and not 11.
TEST(ImportClientTest, ManyClientsOfOneNameAreNumberedInTurn) {
  // A name the file gives later stays free; two digits cut the name further.
  std::vector<ClientDraft> drafts;
  for (int row = 2; row <= 12; ++row) drafts.push_back(Draft(row, std::nullopt, "Marie-Th\u00e9r\u00e8se"));
  drafts.push_back(Draft(13, "MARIETHERES4"));
  // Built without a lookup of stored names, so clashes can come only from the drafts themselves.
  ImportRules rules;
  ImportReading reading;
  rules.TakeAll(drafts, reading);
  std::vector<std::string> names;
  for (const ImportedClient& client : reading.clients) names.push_back(client.billingName);
  // The number replaces letters at the end so that the length stays 12: MARIETHERESE loses one
  // letter for MARIETHERES9 and two for MARIETHERE10.
  EXPECT_EQ(names,
            (std::vector<std::string>{"MARIETHERESE", "MARIETHERES2", "MARIETHERES3", "MARIETHERES5",
                                      "MARIETHERES6", "MARIETHERES7", "MARIETHERES8", "MARIETHERES9",
                                      "MARIETHERE10", "MARIETHERE11", "MARIETHERE12", "MARIETHERES4"}));
  EXPECT_EQ(reading.refused, 0);
}

}  // namespace
}  // namespace custaddr::test
