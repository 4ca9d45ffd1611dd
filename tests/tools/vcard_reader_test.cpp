/*
 * Runs vCard texts through ReadVcardClients and compares what comes out: clients, report lines,
 * the count of refusals and the notes on the file. The two constants hold cards in the export's
 * present and earlier forms, so that what was exported can be read back; the other cards imitate
 * address books and phones, or are broken on purpose. The main test is one table with one loop
 * over it, and a second test covers input that holds no card at all. Positions in the reports are
 * card numbers, counted from 1.
 */
#include "tools/vcard_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/import_summary.h"

namespace custaddr::test {
namespace {

// The cards the export writes for a small billing code (its own test pins them).
constexpr const char* kExportedCards =
    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/ADAMS\r\nFN:J\u00f6rg M\u00fcller\r\n"
    "N:M\u00fcller;J\u00f6rg;;;\r\nADR:;;12 Hauptstra\u00dfe\\nBerlin;;;;\r\nNOTE:Billing name: ADAMS\r\n"
    "X-CUSTADDR-RE-LINE:Re: \"Smith\\, J\"\r\nX-CUSTADDR-RATE-VERSION:3\r\nTEL:0123 456\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/BROWN\r\nFN:Brown & Co\r\nN:Brown & Co;;;;\r\n"
    "ADR:;;1 Main St\\nSpringfield;;;;\r\nNOTE:Billing name: BROWN\r\nX-CUSTADDR-RATE-VERSION:1\r\n"
    "END:VCARD\r\n";

// The cards of an earlier export: no N, no RE line or rate version, the
// telephone lines as notes.
constexpr const char* kEarlierExportedCards =
    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/ADAMS\r\nFN:J\u00f6rg M\u00fcller\r\n"
    "ADR:;;12 Hauptstra\u00dfe\\nBerlin;;;;\r\nNOTE:Billing name: ADAMS\r\nNOTE:@0123 456\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/BROWN\r\nFN:Brown & Co\r\n"
    "ADR:;;1 Main St\\nSpringfield;;;;\r\nNOTE:Billing name: BROWN\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/BROWN.2\r\nFN:Brown & Co\r\n"
    "ADR:;;1 Main St\\nSpringfield;;;;\r\nNOTE:Billing name: BROWN.2\r\nEND:VCARD\r\n";

// The name line comes from FN, or from ORG when FN is blank, or from N when there is no ORG
// either; N is put in spoken order, so "Doe;Jane;Q.;Dr.;" gives "Dr. Jane Q. Doe". The billing
// name comes from the "Billing name:" note or from a UID such as OTHER/jones, and is made from the
// name line when neither gives one. A UID like urn:uuid:12/34 does not count, although it has a
// slash.
TEST(VcardReaderTest, CardsAsAddressBooksWriteThem) {
  const struct {
    // Printed with each failed comparison, as the only sign of which case failed. It also names
    // the property of the input that the case is there for, so keep it in step with the cards.
    const char* what;
    // In these literals \\n is the vCard escape of two characters, while \r\n is a real end of
    // line. Unfolding depends on the version: in 3.0 the blank after the break goes, so "John Sm"
    // and " ith" join to "John Smith", but in 2.1 it stays, so "Co" and " ffee" give "Co ffee".
    // The bytes must be joined before they are decoded, since one case folds between C3 and B6,
    // the two halves of one character. That case expects no character set note either, though its
    // raw bytes are not valid UTF-8.
    std::string cards;
    // Address lines fill in the order street, extended address, post box, place, country, and
    // empty parts take no line. "Box 7;Floor 2;1 Main St\\nBack door;Town;;;Land" makes six lines
    // for four places: the two street lines, Floor 2 and Box 7 get in, Town and Land are reported.
    // TEL and EMAIL follow with "@" before them, in whatever lines are still free. Literals are
    // split after \xE1 because the "e" that follows would otherwise be read as part of the hex
    // escape.
    ExpectedReading expected;
    // Notes speak of the file and not of one card. A property without a place is counted by the
    // cards that have it, not by its lines: x-foo and X-FOO in one card give "1 card" and the
    // first value, "one". Group prefixes such as "item2." and the case of letters make no
    // difference. A refused card still counts, as MEMBER in the group card shows. The default lets
    // cases without notes leave the member out.
    std::vector<std::string> notes = {};
  } kCases[] = {
      {"the export's own cards",
       kExportedCards,
       {{"ADAMS | name: J\x94rg M\x81ller | 1: 12 Hauptstra\xE1"
         "e | 2: Berlin | 3: @0123 456 | re: Re: \"Smith, J\" | rate: 3",
         "BROWN | name: Brown & Co | 1: 1 Main St | 2: Springfield | rate: 1"},
        {}}},
      {"an earlier export's cards",
       kEarlierExportedCards,
       {{"ADAMS | name: J\x94rg M\x81ller | 1: 12 Hauptstra\xE1"
         "e | 2: Berlin | 3: @0123 456 | rate: 0",
         "BROWN | name: Brown & Co | 1: 1 Main St | 2: Springfield | rate: 0",
         "BROWN.2 | name: Brown & Co | 1: 1 Main St | 2: Springfield | rate: 0"},
        {}}},
      {"2.1 with quoted-printable Latin-1, a soft line break, a line break in the street, and TELs with no "
       "room",
       "BEGIN:VCARD\r\n"
       "VERSION:2.1\r\n"
       "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=F6rg\r\n"
       "FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:J=F6rg M=\r\n"
       "=FCller\r\n"
       "ADR;WORK;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=DFe "
       "12=0D=0AHinterhaus;K=F6ln;;50667;=\r\n"
       "Deutschland\r\n"
       "TEL;WORK;VOICE:0221 12345\r\n"
       "TEL;CELL:0170 9876\r\n"
       "EMAIL;INTERNET:j@example.org\r\n"
       "END:VCARD\r\n",
       {{"JORGMULLER | name: J\x94rg M\x81ller | 1: Hauptstra\xE1"
         "e 12 | 2: Hinterhaus | 3: K\x94ln 50667 | 4: Deutschland | rate: 0"},
        {"card 1: TEL line \"@0221 12345\": no room in the address lines, left out",
         "card 1: TEL line \"@0170 9876\": no room in the address lines, left out",
         "card 1: EMAIL line \"@j@example.org\": no room in the address lines, left out",
         "card 1: billing name JORGMULLER made from the name line"}}},
      {"2.1 in windows-1252 with bare parameters; its folds keep their blank",
       "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=WINDOWS-1252:Caf\xE9 \x80 Co\n ffee\n"
       "ADR;HOME;QUOTED-PRINTABLE:;;1 Rue =\nde la Paix;Paris;;75002\nEND:VCARD\n",
       {{"CAFECOFFEE | name: Caf\x82 ? Co ffee | 1: 1 Rue de la Paix | 2: Paris 75002 | rate: 0"},
        {"card 1: name line: 1 character without a CP437 form became \"?\"",
         "card 1: billing name CAFECOFFEE made from the name line"}},
       {"the file is not UTF-8: read as Windows-1252 (--encoding=NAME reads it as another character set)"}},
      {"quoted-printable UTF-8 that ends with an encoded byte",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9\r\nEND:VCARD\r\n",
       {{"CAFE | name: Caf\x82 | rate: 0"}, {"card 1: billing name CAFE made from the name line"}}},
      {"3.0 as a phone writes it: folded lines, groups, escapes and a place with region and postal code",
       "BEGIN:VCARD\r\n"
       "VERSION:3.0\r\n"
       "N:Smith;John;;;\r\n"
       "FN:John Sm\r\n"
       " ith\r\n"
       "ORG:Smith & Sons\\, Ltd.;\r\n"
       "item1.ADR;type=WORK;type=pref:;;1 Long Road;Springfield;IL;62701;USA\r\n"
       "item1.X-ABADR:us\r\n"
       "item2.TEL;type=CELL;type=VOICE;type=pref:+1 555\r\n"
       "\t0100\r\n"
       "END:VCARD\r\n",
       {{"JOHNSMITH | name: John Smith | 1: 1 Long Road | 2: Springfield IL 62701 | 3: USA | 4: @+1 5550100 "
         "| "
         "rate: 0"},
        {"card 1: ORG \"Smith & Sons, Ltd.\" has no place beside the person's name: left out",
         "card 1: billing name JOHNSMITH made from the name line"}},
       {"X-ABADR has no place: left out in 1 card, the first at card 1: \"us\""}},
      {"3.0 folded at 75 octets inside a UTF-8 character",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:J\xC3\r\n \xB6rg M\xC3\xBCller\r\nEND:VCARD\r\n",
       {{"JORGMULLER | name: J\x94rg M\x81ller | rate: 0"},
        {"card 1: billing name JORGMULLER made from the name line"}}},
      {"CR line ends, as a Mac wrote them before OS X, a folded line among them",
       "BEGIN:VCARD\rVERSION:3.0\rFN:Mac\r  Classic\rADR:;;1 Loop;Cupertino;CA;95014;\rEND:VCARD\r",
       {{"MACCLASSIC | name: Mac Classic | 1: 1 Loop | 2: Cupertino CA 95014 | rate: 0"},
        {"card 1: billing name MACCLASSIC made from the name line"}}},
      {"names and parameters in small letters, a blank after a name, a group, the last line without its "
       "line break",
       "begin:vcard\r\nversion:3.0\r\nfn:Lower Case\r\n  Ltd\r\nx-custaddr-rate-version:4\r\n"
       "ADR ;type=home;charset=utf-8:;;1 Low Rd;Town\r\nitem2.x-foo:one\r\nX-FOO:two\r\n"
       "note;encoding=quoted-printable:Billing name: LOW=\r\nER\r\nend:vcard",
       {{"LOWER | name: Lower Case Ltd | 1: 1 Low Rd | 2: Town | rate: 4"}, {}},
       {"X-FOO has no place: left out in 1 card, the first at card 1: \"one\""}},
      {"4.0 without ADR, with several TELs and escapes",
       "BEGIN:VCARD\r\n"
       "VERSION:4.0\r\n"
       "FN:Dupont\\, Marie\\;\\\\ Fils\r\n"
       "TEL;TYPE=work;VALUE=uri:tel:+33-1-23\r\n"
       "TEL;TYPE=cell:06 12\r\n"
       "TEL:07 34\r\n"
       "NOTE:Likes tea\r\n"
       "END:VCARD\r\n",
       {{"DUPONTMARIEF | name: Dupont, Marie;\\ Fils | 1: @+33-1-23 | 2: @06 12 | 3: @07 34 | rate: 0"},
        {"card 1: NOTE \"Likes tea\" has no place: left out",
         "card 1: billing name DUPONTMARIEF made from the name line"}}},
      {"several cards, the name line from ORG and from N (also after a blank FN), a UID that is no billing "
       "name",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nORG:ACME Inc.;Sales\r\nUID:urn:uuid:12/34\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;Q.;Dr.;\r\nUID:4f2a-77\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:OTHER/jones\r\nFN:J. Jones\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN: \r\nN:Roe;Rita;;;\r\nEND:VCARD\r\n",
       {{"ACMEINCSALES | name: ACME Inc., Sales | rate: 0", "DRJANEQDOE | name: Dr. Jane Q. Doe | rate: 0",
         "JONES | name: J. Jones | rate: 0", "RITAROE | name: Rita Roe | rate: 0"},
        {"card 1: billing name ACMEINCSALES made from the name line",
         "card 2: billing name DRJANEQDOE made from the name line",
         "card 4: billing name RITAROE made from the name line"}}},
      {"an ADR of more lines than fit, its street lines first; a nested card; text outside the cards",
       "stray text\r\n"
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Agent Smith\r\n"
       "AGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:Someone Else\r\nEND:VCARD\r\n"
       "ADR:Box 7;Floor 2;1 Main St\\nBack door;Town;;;Land\r\nEND:VCARD\r\n",
       {{"AGENTSMITH | name: Agent Smith | 1: 1 Main St | 2: Back door | 3: Floor 2 | 4: Box 7 | rate: 0"},
        {"card 1: a vCard inside the card has no place: left out",
         "card 1: ADR line \"Town\": no room in the address lines, left out",
         "card 1: ADR line \"Land\": no room in the address lines, left out",
         "card 1: billing name AGENTSMITH made from the name line"}}},
      {"the blank billing name as the export writes it, and with the blank after the colon trimmed",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nUID;VALUE=text:ACME/\r\nFN:Blank One\r\nNOTE:Billing name: "
       "\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Blank Two\r\nNOTE:Billing name:\r\nEND:VCARD\r\n",
       {{" | name: Blank One | rate: 0"},
        {"card 2: refused: the blank billing name is taken earlier in the file, at card 1"},
        1}},
      {"a group of contacts, in 4.0 and as iCloud writes it, is no client; an individual's KIND is",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Team\r\nMEMBER:urn:uuid:1\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Family\r\nX-ADDRESSBOOKSERVER-KIND:Group\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:individual\r\nFN:Solo\r\nEND:VCARD\r\n",
       {{"SOLO | name: Solo | rate: 0"},
        {"card 1: refused: the card is a group of contacts, no client",
         "card 2: refused: the card is a group of contacts, no client",
         "card 3: billing name SOLO made from the name line"},
        2},
       {"MEMBER has no place: left out in 1 card, the first at card 1: \"urn:uuid:1\""}},
      {"a card without its END:VCARD before the next card; a 2.1 AGENT's card inside one",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:First\r\n"
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Second\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Agent\r\nEND:VCARD\r\n"
       "END:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Third\r\nEND:VCARD\r\n",
       {{"SECOND | name: Second | rate: 0", "THIRD | name: Third | rate: 0"},
        {"card 1: refused: the card has no END:VCARD before the next BEGIN:VCARD",
         "card 2: a vCard inside the card has no place: left out",
         "card 2: billing name SECOND made from the name line",
         "card 3: billing name THIRD made from the name line"},
        1}},
      {"lines broken without the blank that folds them",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Broken Fold\r\nADR:;;1 "
       "Long\r\nRoad;Town;;;\r\nNOTE:one\r\ntwo\r\n\r\n"
       "END:VCARD\r\n",
       {{"BROKENFOLD | name: Broken Fold | 1: 1 Long | rate: 0"},
        {"card 1: NOTE \"one\" has no place: left out",
         "card 1: 2 lines that are no property are left out, the first: \"Road;Town;;;\"",
         "card 1: billing name BROKENFOLD made from the name line"}}},
      {"a second FN, RE line or rate version that differs from the first; an empty FN gives way",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nFN:Rate\r\nFN:Other Name\r\nFN:Rate\r\n"
       "X-CUSTADDR-RATE-VERSION:2\r\nx-custaddr-rate-version:3\r\nX-CUSTADDR-RE-LINE:first\r\n"
       "X-CUSTADDR-RE-LINE:second\r\nEND:VCARD\r\n",
       {{"RATE | name: Rate | re: first | rate: 2"},
        {"card 1: FN \"Other Name\" has no place: only the first is taken",
         "card 1: X-CUSTADDR-RATE-VERSION \"3\" has no place: only the first is taken",
         "card 1: X-CUSTADDR-RE-LINE \"second\" has no place: only the first is taken",
         "card 1: billing name RATE made from the name line"}}},
      {"a remark an address book added under the billing name note",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ACME/SMITH\r\nFN:John Smith\r\n"
       "NOTE:Billing name: SMITH\\nCall on Mondays\r\nEND:VCARD\r\n",
       {{"SMITH | name: John Smith | rate: 0"}, {"card 1: NOTE \"Call on Mondays\" has no place: left out"}}},
      {"2.1 without FN: ORG is the name line, N beside it is reported",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nORG:Acme\r\nEND:VCARD\r\n",
       {{"ACME | name: Acme | rate: 0"},
        {"card 1: N \"Jane Doe\" has no place beside the company's name: left out",
         "card 1: billing name ACME made from the name line"}}},
      {"an empty ADR before the one that gives the address",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Empty Adr\r\nADR;TYPE=WORK:;;;;;;\r\nADR;TYPE=HOME:;;1 Real "
       "St;Town;;;\r\n"
       "ADR:;;2 Other St;;;;\r\nEND:VCARD\r\n",
       {{"EMPTYADR | name: Empty Adr | 1: 1 Real St | 2: Town | rate: 0"},
        {"card 1: ADR \"2 Other St\" has no place: only the first address is taken",
         "card 1: billing name EMPTYADR made from the name line"}}},
      {"a character set iconv does not know",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=NO-SUCH-SET:Plain\r\nEND:VCARD\r\n",
       {{"PLAIN | name: Plain | rate: 0"},
        {"card 1: FN: character set \"NO-SUCH-SET\" is not known: read as UTF-8",
         "card 1: billing name PLAIN made from the name line"}}},
      {"the rules of the adding dialogue; a made name keeps clear of names the file gives",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:x\r\nNOTE:Billing name: stored\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:John Smith\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:JOHN SMITH\r\nUID:ACME/JOHNSMITH\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:J. Smith\r\nNOTE:Billing name: johnsmith\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nNOTE:Billing name: MUCH TOO LONG\r\nFN:x\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nEMAIL:a@b.c\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Cut off\r\n",
       {{"JOHNSMITH2 | name: John Smith | rate: 0", "JOHNSMITH | name: JOHN SMITH | rate: 0"},
        {"card 1: refused: billing name STORED already exists",
         "card 2: billing name JOHNSMITH2 made from the name line (JOHNSMITH is given at card 3)",
         "card 4: refused: billing name JOHNSMITH is taken earlier in the file, at card 3",
         "card 5: refused: billing name \"MUCH TOO LONG\" is too long", "card 6: refused: no billing name",
         "card 7: refused: the file ends inside the card (it has no END:VCARD)"},
        5}},
  };
  // The cases share nothing: each is read by a call of its own, so card numbers begin at 1 again
  // and no billing name is carried over.
  for (const auto& c : kCases) {
    // The lookup gets the normalised name padded to 12 characters, so "stored" in a card arrives
    // as STORED and six blanks; without the padding in this literal no name would match. No
    // options are passed, so the character set is found from the bytes and the CHARSET parameters.
    const ImportReading reading =
        ReadVcardClients(c.cards, [](std::string_view name) { return name == "STORED      "; });
    // A failure is for the file as a whole. Refused cards do not cause one, not even a last card
    // that the end of the file cuts off: that card is refused at its number and those before it
    // are still read.
    EXPECT_EQ(reading.failure, std::nullopt) << c.what;
    // The order counts as well: clients stand in the order of their cards, with the refused ones
    // missing. In the last case the made name JOHNSMITH2 of card 2 comes before the JOHNSMITH that
    // card 3 gives.
    EXPECT_EQ(Summaries(reading), c.expected.clients) << c.what;
    // Card numbers in the reports count outer cards only, so the card inside "Second" takes no
    // number and "Third" is card 3. A BEGIN:VCARD after an empty AGENT opens such an inner card;
    // elsewhere it ends the open card, which is refused. A repeated property is reported only when
    // its value differs from the first one taken: the second "FN:Rate" goes without a word,
    // "FN:Other Name" does not.
    EXPECT_EQ(ReportLines(reading), c.expected.reports) << c.what;
    // The count stands apart from the report texts, so it is checked on its own. In the last case
    // cards 1, 4, 5, 6 and 7 make 5, and two clients remain.
    EXPECT_EQ(reading.refused, c.expected.refused) << c.what;
    // Checks the other side too: a case that lists no notes fails if the reader adds one, for
    // instance by taking a quoted-printable Latin-1 card, whose raw bytes are plain ASCII, for a
    // file in Windows-1252.
    EXPECT_EQ(reading.notes, c.notes) << c.what;
  }
}

// Here the reading does carry a failure, unlike a file whose cards are all refused: with no card
// there is no number to report under, so the message is for the file.
TEST(VcardReaderTest, AFileWithoutCardsGivesNothing) {
  // Nothing at all, a byte-order mark alone, an END:VCARD that no BEGIN:VCARD opened, and a CSV
  // given to the wrong reader. The third shows that properties outside a card do not make one.
  for (const char* text :
       {"", "\xEF\xBB\xBF", "FN:John Smith\r\nEND:VCARD\r\n", "Billing Name,Name\r\nA,B\r\n"}) {
    // Called with the text alone: the lookup of stored names and the options have defaults.
    const ImportReading reading = ReadVcardClients(text);
    // The optional is compared with the text directly, so a reading without a failure does not
    // pass either.
    EXPECT_EQ(reading.failure, "the file holds no vCard (no BEGIN:VCARD line)") << text;
    EXPECT_TRUE(reading.clients.empty()) << text;
  }
}

}  // namespace
}  // namespace custaddr::test
