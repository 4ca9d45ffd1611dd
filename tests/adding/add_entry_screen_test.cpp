#include "adding/add_entry_screen.h"

#include <gtest/gtest.h>

#include "adding_fixture.h"
#include "files/encoding.h"
#include "run/module.h"

namespace custaddr::test {
namespace {

// SMITH in key record 2; JONES is added: key record 3, address record 3,
// ageing record 4.
void AddJones(Harness& harness, std::string_view keys) {
  StartAdding(harness, {"SMITH"});
  harness.Keys("jones\r");
  harness.Keys(keys);
  harness.Run();
}

TEST(AddEntryScreenTest, ScreenHoldsFifteenRowsAndPromptsEntryOneAtOnce) {
  Harness harness;
  AddJones(harness, "");
  EXPECT_EQ(harness.Line(1), "") << harness.Dump();
  EXPECT_EQ(harness.Row(1).substr(0, 1), " ");
  EXPECT_EQ(harness.Line(2), kZone + "For Billing Name:  JONES");
  EXPECT_EQ(harness.Line(3), kZone + "Name:              1)");
  EXPECT_EQ(harness.Line(4), kZone + "Address:           2)");
  EXPECT_EQ(harness.Line(7), kZone + "Address:           5)");
  EXPECT_EQ(harness.Line(8), kZone + "'RE' Line:         6)");
  EXPECT_EQ(harness.Line(9), "              Previous Bal:      7)      $0.00");
  EXPECT_EQ(harness.Line(10), kZone + "Rate Variation:    8) 0");
  EXPECT_EQ(harness.Line(11), "");
  EXPECT_EQ(harness.Line(12), "      RETURN  For Each Entry Line In Order");
  EXPECT_EQ(harness.Line(13), "      NUMBER  Of The Line You Want To Enter");
  EXPECT_EQ(harness.Line(14), "        Q     Quit This Name -- Done Here");
  EXPECT_EQ(harness.Line(15), "");
  EXPECT_EQ(harness.Line(16), kZone + "What's The Entry For No. 1");
  EXPECT_EQ(harness.Row(16).substr(14, 27), "What's The Entry For No. 1 ");
  EXPECT_EQ(harness.Line(17), kZone + std::string(28, '\xB0'));
  EXPECT_EQ(harness.screen().CursorRow(), 17);
  EXPECT_EQ(harness.screen().CursorColumn(), 15);
}

// RETURN prompts the entry after the one prompted last, and 1 after 8;
// texts are stored as typed.
TEST(AddEntryScreenTest, ReturnTakesTheEntriesInOrderAndTextsStayAsTyped) {
  Harness harness;
  AddJones(harness,
           "Jones & Son Ltd\r"   // entry 1, prompted at once
           "\r12 High Street\r"  // RETURN: entry 2
           "\rLittle Dunmow\r"   // RETURN: entry 3
           "6re: account 17\r"   // 6 chooses entry 6
           "8"
           "5"                // entry 8 takes one key
           "\rJONES & SON\r"  // RETURN after 8: entry 1 again
           "5Essex\r"
           "q");
  EXPECT_EQ(AddressRecordOf(harness, 3),
            AddressBytes("JONES & SON", "12 High Street", "Little Dunmow", "", "Essex"))
      << harness.Dump();
  EXPECT_EQ(KeyRecordOf(harness, 3), NewKeyRecordBytes("JONES", 3, "re: account 17", 4, "5"));
}

TEST(AddEntryScreenTest, EnteredLinesShowOnTheRedrawnScreen) {
  Harness harness;
  AddJones(harness, "Jones Ltd\r2Mill Lane\r73.5\r");
  EXPECT_EQ(harness.Line(3), kZone + "Name:              1) Jones Ltd") << harness.Dump();
  EXPECT_EQ(harness.Line(4), kZone + "Address:           2) Mill Lane");
  EXPECT_EQ(harness.Line(5), kZone + "Address:           3)");
  EXPECT_EQ(harness.Line(9), "              Previous Bal:      7)      $3.50");
  EXPECT_EQ(harness.screen().CursorRow(), 17) << "a blank line, then six blanks and the key wait";
  EXPECT_EQ(harness.screen().CursorColumn(), 7);
}

TEST(AddEntryScreenTest, RateVersionIsTheDigitOfOneKey) {
  struct Case {
    const char* key;
    const char* shown;
    const char* stored;
  };
  const Case kCases[] = {{"x", " 0", "0"}, {"7", " 7", "7"}, {" ", " 0", "0"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    Harness shown;
    AddJones(shown, std::string("\r8") + c.key);
    EXPECT_EQ(shown.Line(10), kZone + "Rate Variation:    8) " + c.shown) << shown.Dump();
    Harness stored;
    AddJones(stored, std::string("\r8") + c.key + "q");
    EXPECT_EQ(KeyRecordOf(stored, 3).substr(56), c.stored);
  }
}

TEST(AddEntryScreenTest, RatePromptShowsTheCursorOnTheRowBelow) {
  Harness harness;
  harness.module.screen().SetCursorVisible(false);
  AddJones(harness, "\r8");
  EXPECT_EQ(harness.Line(16), kZone + "What's The Entry For No. 8") << harness.Dump();
  EXPECT_EQ(harness.screen().CursorRow(), 17);
  EXPECT_EQ(harness.screen().CursorColumn(), 15);
  EXPECT_TRUE(harness.screen().CursorVisible());
  EXPECT_EQ(harness.screen().CursorStartLine(), 0);
  EXPECT_EQ(harness.screen().CursorStopLine(), 7);
}

// The amount is read as a number: a thousands comma or a dollar sign ends it.
TEST(AddEntryScreenTest, OpeningBalanceGoesIntoTheCurrentPeriod) {
  struct Case {
    const char* typed;
    const char* shown;
    double stored;
  };
  const Case kCases[] = {
      {"12.5", "    $12.50", 12.5},
      {"1,250.75", "     $1.00", 1},
      {"$5", "     $0.00", 0},
  };
  const auto run = [](Harness& harness, std::string_view keys) {
    WriteBillingCode(harness, "ACME", {"SMITH"});
    // Period 3 in force; ageing record 4 still holds figures of an earlier client.
    harness.folder.Write("ACME.AGE", AgeingHeaderBytes(" 3", " 1", " 3") + ZeroRecord(96) + ZeroRecord(96) +
                                         std::string(96, '\x11'));
    harness.Keys("\rACME\rajones\r\r7");
    harness.Keys(keys);
    harness.Run();
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    Harness shown;
    run(shown, std::string(c.typed) + "\r");
    EXPECT_EQ(shown.Line(9), std::string("              Previous Bal:      7) ") + c.shown) << shown.Dump();
    Harness stored;
    run(stored, std::string(c.typed) + "\rq");
    EXPECT_EQ(AgeingRecordOf(stored, 4), OpeningBalanceRecord(3, c.stored));
    EXPECT_EQ(AgeingRecordOf(stored, 5), ZeroRecord(96)) << "the next client's record";
    EXPECT_EQ(AgeingRecordOf(stored, 1).substr(0, 24), Padded(" 4", 8) + Padded(" 2", 8) + Padded(" 3", 8));
  }
}

TEST(AddEntryScreenTest, QuitAtOnceWritesABlankClient) {
  Harness harness;
  AddJones(harness, "\rq");
  EXPECT_EQ(AddressRecordOf(harness, 3), AddressBytes("")) << harness.Dump();
  EXPECT_EQ(KeyRecordOf(harness, 3), NewKeyRecordBytes("JONES", 3, "", 4, "0"));
  EXPECT_EQ(AgeingRecordOf(harness, 4), ZeroRecord(96));
  EXPECT_EQ(KeyRecordOf(harness, 1), KeyHeaderBytes(" 3", 3, "U "));
  EXPECT_EQ(AddressRecordOf(harness, 1), AddressHeaderBytes(" 3", " 2"));
  // No message: the cleared screen and the next prompt are the sign.
  EXPECT_EQ(harness.Line(2), kZone + "Billing Name You Wish To Add?");
  EXPECT_EQ(harness.FindRow("JONES"), 0);
}

// A name line that begins with the removal marker would mark the record
// free for the next client: it is refused the same way.
TEST(AddEntryScreenTest, TooLongLineIsRefusedBelowTheInputAndAskedAgain) {
  struct Case {
    int entryNo;
    std::size_t limit;
    std::string refused;  // empty: one character too many
  };
  const Case kCases[] = {
      {1, 28, ""},
      {2, 25, ""},
      {5, 25, ""},
      {6, 32, ""},
      {1, 28, "||||||||.|||"},
      {1, 28, "||||||||.||| & Sons"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.entryNo << " " << c.refused);
    const std::string fits(c.limit, 'w');
    const std::string refusedText = c.refused.empty() ? fits + "w" : c.refused;
    const std::string tooLong = "\r" + std::to_string(c.entryNo) + refusedText + "\r";
    Harness refused;
    AddJones(refused, tooLong);
    EXPECT_EQ(refused.Line(19), kZone + "*** TOO LONG ***") << refused.Dump();
    EXPECT_EQ(refused.Line(16), kZone + "What's The Entry For No. " + std::to_string(c.entryNo));
    EXPECT_EQ(refused.screen().CursorRow(), 17);
    EXPECT_EQ(refused.screen().CursorColumn(), 15);
    EXPECT_EQ(refused.Row(17).substr(14, c.limit), std::string(c.limit, '\xB0')) << "shaded again";
    Harness stored;
    AddJones(stored, tooLong + fits + "\rq");
    const std::string key = KeyRecordOf(stored, 3);
    const std::string address = AddressRecordOf(stored, 3);
    const std::string field = c.entryNo == 6 ? key.substr(22, 32)
                              : c.entryNo == 1
                                  ? address.substr(0, 28)
                                  : address.substr(28 + 25 * static_cast<std::size_t>(c.entryNo - 2), 25);
    EXPECT_EQ(field, fits);
  }
}

// Neither RETURN, Q nor 1 to 8: a blank line and six blanks, and the next
// key; the screen is not drawn again. A key without a character (PgDn, whose
// scan code is the code of Q) chooses nothing either.
TEST(AddEntryScreenTest, KeysThatChooseNoEntryArePassedOver) {
  Harness harness;
  const std::string passedOver = std::string("Jones Ltd\rx9 0") + std::string("\0Q", 2);
  AddJones(harness, passedOver);
  EXPECT_EQ(harness.Line(3), kZone + "Name:              1) Jones Ltd") << harness.Dump();
  EXPECT_EQ(harness.screen().CursorRow(), 22) << "one row further down for each key passed over";
  EXPECT_EQ(harness.screen().CursorColumn(), 7);
  EXPECT_EQ(harness.module.clientFiles.key.topRecord, 2) << "nothing written";
  Harness quit;
  AddJones(quit, passedOver + "Q");
  EXPECT_EQ(quit.module.clientFiles.key.topRecord, 3);
}

TEST(AddEntryScreenTest, EmptyLineKeepsWhatTheEntryHeld) {
  Harness harness;
  AddJones(harness, "Jones Ltd\r1\r7 42\r7\rq");
  EXPECT_EQ(AddressRecordOf(harness, 3).substr(0, 28), Padded("Jones Ltd", 28)) << harness.Dump();
  EXPECT_EQ(AgeingRecordOf(harness, 4), OpeningBalanceRecord(1, 42));
}

TEST(AddEntryScreenTest, AddedNameGoesToTheEndOfTheIndexMarkedUnsorted) {
  Harness harness;
  StartAdding(harness, {"SMITH", "JONES"});
  const std::string twoNames =
      "adams\r\rq"
      "brown\r\rq";
  harness.Keys(twoNames);
  harness.Run();
  const NameIndex& index = harness.module.clientFiles.nameIndex;
  ASSERT_EQ(index.indexSize, 4);
  EXPECT_EQ(index[3], (NameIndexEntry{Padded("ADAMS", 12), 4}));
  EXPECT_EQ(index[4], (NameIndexEntry{Padded("BROWN", 12), 5}));
  EXPECT_EQ(index.indexSortState, 'U');
  EXPECT_EQ(KeyRecordOf(harness, 1), KeyHeaderBytes(" 5", 5, "U "));
  EXPECT_EQ(harness.module.clientFiles.key.recordsInUse, 5);
  // Leaving the module puts them in order on disk.
  Harness left;
  StartAdding(left, {"SMITH", "JONES"});
  left.Keys(twoNames + "\rx");
  EXPECT_EQ(left.Run().kind, Outcome::Kind::kExit);
  EXPECT_EQ(KeyRecordOf(left, 2).substr(0, 12), Padded("ADAMS", 12));
  EXPECT_EQ(KeyRecordOf(left, 5).substr(0, 12), Padded("SMITH", 12));
}

TEST(AddEntryScreenTest, RemovedAddressRecordIsReusedFirst) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"SMITH", "JONES"});
  // Address record 2 removed: header 3 / 1.
  std::string address = harness.folder.Read("ACME.ADD");
  address.replace(0, 128, AddressHeaderBytes(" 3", " 1"));
  address.replace(128, 12, kRemovalMarker);
  harness.folder.Write("ACME.ADD", address);
  harness.Keys(
      "\rACME\raadams\rAdams\rq"
      "brown\rBrown\rq");
  harness.Run();
  EXPECT_EQ(KeyRecordOf(harness, 4).substr(12, 2), Int16(2)) << harness.Dump();
  EXPECT_EQ(AddressRecordOf(harness, 2), AddressBytes("Adams"));
  // The key file is now ahead: BROWN's address is appended at its key record's number.
  EXPECT_EQ(KeyRecordOf(harness, 5).substr(12, 2), Int16(5));
  EXPECT_EQ(AddressRecordOf(harness, 5), AddressBytes("Brown"));
  EXPECT_EQ(AddressRecordOf(harness, 1), AddressHeaderBytes(" 5", " 4"));
}

TEST(AddEntryScreenTest, ControlCharactersNeverReachARecord) {
  Harness harness;
  StartAdding(harness, {"SMITH"});
  harness.Keys(
      "jo\x01nes\r"
      "A\x02"
      "B\tC\x7f\r"
      "6\x1f"
      "re\r"
      "q");
  harness.Run();
  EXPECT_EQ(KeyRecordOf(harness, 3), NewKeyRecordBytes("JONES", 3, "re", 4, "0")) << harness.Dump();
  // Code 127 is the CP437 house sign, a character like any other.
  EXPECT_EQ(AddressRecordOf(harness, 3), AddressBytes("ABC\x7f"));
}

}  // namespace
}  // namespace custaddr::test
