#include "lookup/change_entry.h"

#include <gtest/gtest.h>

#include "lookup/lookup_fixture.h"

namespace custaddr::test {
namespace {

void ChangeAfterLookUp(Harness& harness, std::string_view name, std::string_view keys) {
  harness.Keys(kOpenAcmeAndLookUp);
  harness.Keys(name);
  harness.Keys("\r");
  harness.Keys(keys);
  harness.Run();
}

TEST(ChangeEntryTest, QuestionAndGuideFollowTheKeyPrompt) {
  struct Case {
    char line;
    int guide;
  };
  const Case kCases[] = {{'1', 28}, {'2', 25}, {'5', 25}, {'6', 25}, {'7', 32}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Harness harness;
    Acme acme(harness, {"SMITH"});
    ChangeAfterLookUp(harness, "SMITH", std::string(1, c.line));
    EXPECT_EQ(harness.Line(21),
              std::string("  ") + std::string(12, ' ') + "What's The New Entry For # " + c.line + " ?")
        << harness.Dump();
    EXPECT_EQ(harness.Line(22), kZone + std::string(static_cast<std::size_t>(c.guide), '\xB0'));
    EXPECT_EQ(harness.screen().CursorRow(), 22);
    EXPECT_EQ(harness.screen().CursorColumn(), 15);
  }
}

TEST(ChangeEntryTest, TextsAreCheckedAgainstTheirFieldAsTyped) {
  struct Case {
    char line;
    std::size_t length;
    bool accepted;
  };
  const Case kCases[] = {
      {'1', 28, true}, {'1', 29, false}, {'2', 25, true}, {'2', 26, false}, {'5', 26, false},
      {'6', 12, true}, {'6', 13, false}, {'7', 32, true}, {'7', 33, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.line << " with " << c.length);
    Harness harness;
    Acme acme(harness, {"SMITH"});
    // Blanks inside count as typed, although line 6 would drop them.
    std::string text = "B" + std::string(c.length - 2, ' ') + "Q";
    const std::string key = acme.KeyRecord(2);
    const std::string address = acme.AddressRecord(2);
    ChangeAfterLookUp(harness, "SMITH", std::string(1, c.line) + text + "\r");
    if (c.accepted) {
      EXPECT_EQ(harness.FindRow("*** TOO LONG ***"), 0) << harness.Dump();
      EXPECT_TRUE(acme.KeyRecord(2) != key || acme.AddressRecord(2) != address);
      continue;
    }
    const int row = harness.FindRow("*** TOO LONG ***");
    ASSERT_NE(row, 0) << harness.Dump();
    EXPECT_EQ(harness.Line(row + 2), kZone + "What's The New Entry For # " + c.line + " ?") << "asked again";
    EXPECT_EQ(acme.KeyRecord(2), key);
    EXPECT_EQ(acme.AddressRecord(2), address);
  }
}

// Changed through either name, the shared address record is written and no
// other (SMITH.2's key record 3 leads to address record 2, not to record 3),
// and the other name shows it.
TEST(ChangeEntryTest, AddressLinesAreWrittenAndShownUnderEveryNameOfTheAddress) {
  struct Case {
    const char* name;
    const char* keys;  // the change, then the other name
    const char* other;
  };
  const Case kCases[] = {{"SMITH", "3High Road\r ", "SMITH.2"}, {"SMITH.2", "3High Road\rP", "SMITH"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Harness harness;
    Acme acme(harness, {"SMITH", "SMITH.2"});
    acme.SetKeyNumber(3, key_field::kAddressRecordNo, 2);  // SMITH.2 shares SMITH's address
    std::string expected = harness.folder.Read("ACME.ADD");
    expected.replace(
        kAddressRecordLength, kAddressRecordLength,
        Padded("SMITH LTD", 28) + Padded("1 MAIN STREET", 25) + Padded("High Road", 25) + Padded("", 50));
    // Record 3, which no name leads to any more, is released as the billing code opens.
    expected.replace(28, 25, Padded(" 1", 25));
    expected.replace(kAddressRecordLength * 2, 28, Padded("||||||||.|||", 28));
    ChangeAfterLookUp(harness, c.name, c.keys);
    EXPECT_EQ(harness.Line(3), "  Address       3) High Road") << harness.Dump();
    EXPECT_EQ(harness.Line(6), std::string("  Billing Name  6) ") + c.other);
    EXPECT_EQ(harness.folder.Read("ACME.ADD"), expected);
  }
}

TEST(ChangeEntryTest, NameLineBeginningWithTheRemovalMarkerIsRefused) {
  struct Case {
    char line;
    const char* text;
    bool accepted;
  };
  const Case kCases[] = {
      {'1', "||||||||.|||", false},
      {'1', "||||||||.||| & Sons", false},
      {'1', " ||||||||.|||", true},
      {'2', "||||||||.|||", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.line << " " << c.text);
    Harness harness;
    Acme acme(harness, {"SMITH"});
    const std::string address = harness.folder.Read("ACME.ADD");
    ChangeAfterLookUp(harness, "SMITH", std::string(1, c.line) + c.text + "\r");
    if (c.accepted) {
      const FieldLayout& field = kAddressLayout[c.line - '1'];
      EXPECT_EQ(acme.AddressRecord(2).substr(field.offset, field.width), Padded(c.text, field.width))
          << harness.Dump();
      continue;
    }
    const int row = harness.FindRow("*** TOO LONG ***");
    ASSERT_NE(row, 0) << harness.Dump();
    EXPECT_EQ(harness.Line(row + 2), kZone + "What's The New Entry For # 1 ?") << "asked again";
    EXPECT_EQ(harness.folder.Read("ACME.ADD"), address);
  }
}

TEST(ChangeEntryTest, ReLineAndRateVersionGoToTheKeyRecord) {
  struct Case {
    std::string keys;
    int fieldNo;
    std::string stored;
  };
  const Case kCases[] = {
      {"7Account 41\r", key_field::kReLine, Padded("Account 41", 32)},
      {"97", key_field::kRateVersion, "7"},
      {"9A", key_field::kRateVersion, "0"},
      // A key without a character (the up arrow) is passed over whole: the next key answers.
      {std::string("9\0H7", 4), key_field::kRateVersion, "7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    Harness harness;
    Acme acme(harness, {"SMITH"});
    ChangeAfterLookUp(harness, "SMITH", c.keys);
    const FieldLayout& field = kKeyLayout[c.fieldNo - 1];
    EXPECT_EQ(acme.KeyRecord(2).substr(field.offset, field.width), c.stored);
    EXPECT_EQ(harness.Line(1), "  Name:         1) SMITH LTD") << "the entry again, on a cleared screen";
    const std::string shown = c.fieldNo == key_field::kReLine ? harness.Line(7) : harness.Line(9);
    EXPECT_EQ(shown.substr(19), c.stored.substr(0, c.stored.find_last_not_of(' ') + 1)) << harness.Dump();
  }
}

TEST(ChangeEntryTest, AnEmptyAnswerChangesNothing) {
  for (const char line : {'1', '6', '7'}) {
    SCOPED_TRACE(line);
    Harness harness;
    Acme acme(harness, {"SMITH"});
    const std::string key = harness.folder.Read("ACME.KEY");
    const std::string address = harness.folder.Read("ACME.ADD");
    ChangeAfterLookUp(harness, "SMITH", std::string(1, line) + "\r");
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), key);
    EXPECT_EQ(harness.folder.Read("ACME.ADD"), address);
    EXPECT_EQ(harness.Line(1), "  Name:         1) SMITH LTD") << harness.Dump();
  }
}

// Blanks alone normalise to the name of none, stored as 12 blanks as the
// adding dialogue stores it.
TEST(ChangeEntryTest, ABillingNameOfBlanksAloneIsStoredAsTwelveBlanks) {
  Harness harness;
  Acme acme(harness, {"SMITH"});
  ChangeAfterLookUp(harness, "SMITH", "6   \r");
  EXPECT_EQ(acme.KeyRecord(2).substr(0, 12), std::string(12, ' '));
  EXPECT_EQ(harness.module.clientFiles.nameIndex[1].indexName, std::string(12, ' '));
}

TEST(ChangeEntryTest, BillingNameIsNormalisedAndMarksTheIndexUnsorted) {
  Harness harness;
  Acme acme(harness, {"ADAMS", "SMITH"});
  ChangeAfterLookUp(harness, "SMITH", "6ab c\r");
  EXPECT_EQ(acme.KeyRecord(2).substr(0, 12), Padded("ADAMS", 12));
  EXPECT_EQ(acme.KeyRecord(3).substr(0, 12), Padded("ABC", 12));
  EXPECT_EQ(acme.KeyRecord(1).substr(14, 2), "U ");
  EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSortState, 'U');
  EXPECT_EQ(harness.module.clientFiles.nameIndex[2].indexName, Padded("ABC", 12));
  EXPECT_EQ(harness.Line(1), "  Name:         1) SMITH LTD") << harness.Dump();
  EXPECT_EQ(harness.Line(6), "  Billing Name  6) ABC");
}

TEST(ChangeEntryTest, ANameInUseIsRefusedTheEntrysOwnIncluded) {
  // The removal marker is the name every removed entry carries.
  for (const char* typed : {"adams", "SMITH", "||||||||.|||"}) {
    SCOPED_TRACE(typed);
    Harness harness;
    Acme acme(harness, {"ADAMS", "SMITH"});
    const std::string key = harness.folder.Read("ACME.KEY");
    ChangeAfterLookUp(harness, "SMITH", std::string("6") + typed + "\r");
    EXPECT_EQ(harness.Line(2), "  *** THIS NAME EXISTS ***") << harness.Dump();
    EXPECT_EQ(harness.Line(3), "  Name:         1) SMITH LTD");
    EXPECT_EQ(harness.Line(8), "  Billing Name  6) SMITH");
    EXPECT_EQ(harness.folder.Read("ACME.KEY"), key);
    EXPECT_EQ(harness.module.browse.currentPosition, 2);
  }
}

TEST(ChangeEntryTest, ANameThatBeginsALongerOneIsFree) {
  Harness harness;
  Acme acme(harness, {"SMITHERS", "JONES"});
  ChangeAfterLookUp(harness, "JONES", "6SMITH\r");
  EXPECT_EQ(harness.FindRow("THIS NAME EXISTS"), 0) << harness.Dump();
  EXPECT_EQ(acme.KeyRecord(3).substr(0, 12), Padded("SMITH", 12));
}

TEST(ChangeEntryTest, TwoRenamesInARowChangeTheSameEntryThroughTheSort) {
  Harness harness;
  Acme acme(harness, {"ADAMS", "JONES", "SMITH"});
  // The first rename leaves the index unsorted; the second search sorts it and
  // moves the entry, and the browse follows it.
  ChangeAfterLookUp(harness, "ADAMS", "6ZED\r6BROWN\r ");
  EXPECT_EQ(acme.KeyRecord(2).substr(0, 12), Padded("BROWN", 12));
  EXPECT_EQ(acme.KeyRecord(3).substr(0, 12), Padded("JONES", 12));
  EXPECT_EQ(acme.KeyRecord(4).substr(0, 12), Padded("SMITH", 12));
  // SPACE then sorts BROWN into place (first) and shows the entry after it.
  EXPECT_EQ(harness.Line(6), "  Billing Name  6) JONES") << harness.Dump();
}

}  // namespace
}  // namespace custaddr::test
