#include "adding/address_copy.h"

#include <gtest/gtest.h>

#include "adding_fixture.h"
#include "run/module.h"

namespace custaddr::test {
namespace {

const std::string kQuestion = "     Billing Name SMITH.2      Not Found But SMITH       Found ";
const std::string kChoices = "     C To Copy Address, D For Different Address, RETURN To Skip?";

// SMITH (key record 2, address record 2, ageing record 3) and JONES; adding
// starts with the keys given.
void AddTo(Harness& harness, std::string_view keys) {
  StartAdding(harness, {"SMITH", "JONES"});
  harness.Keys(keys);
  harness.Run();
}

// SMITH's key record holds summary record numbers 7 to 10; the look-up of
// the base client leaves it in the key buffer, and the new name's key record
// must take none of them.
void GiveSmithSummaryRecords(const Harness& harness) {
  std::string key = harness.folder.Read("ACME.KEY");
  key.replace(57 + 14, 8, Int16(7) + Int16(8) + Int16(9) + Int16(10));
  harness.folder.Write("ACME.KEY", key);
}

TEST(AddressCopyTest, BaseClientsLinesThenTheQuestion) {
  Harness harness;
  AddTo(harness, "smith.2\r");
  EXPECT_EQ(harness.Line(1), "") << harness.Dump();
  EXPECT_EQ(harness.Row(2).substr(0, 47), "  Name:         1) " + Padded("SMITH LTD", 28));
  EXPECT_EQ(harness.Line(3), "  Address       2) 1 MAIN STREET");
  EXPECT_EQ(harness.Line(4), "  Address       3) SPRINGFIELD");
  EXPECT_EQ(harness.Line(6), "  Address       5)");
  EXPECT_EQ(harness.Line(7), "");
  EXPECT_EQ(harness.Row(8).substr(0, kQuestion.size()), kQuestion);
  EXPECT_EQ(harness.Line(9), kChoices);
  EXPECT_EQ(harness.FindRow("Billing Name  6)"), 0) << "nothing of the entry below its address";
  EXPECT_FALSE(harness.module.addressCopyFlag);
}

// C shares the base client's address record: no address record is taken,
// and the entry screen starts from the base client's lines as stored.
TEST(AddressCopyTest, CopySharesTheAddressRecordOfTheBaseClient) {
  for (const char* key : {"c", "C"}) {
    SCOPED_TRACE(key);
    Harness shown;
    AddTo(shown, std::string("smith.2\r") + key);
    EXPECT_EQ(shown.Line(2), kZone + "For Billing Name:  SMITH.2") << shown.Dump();
    EXPECT_EQ(shown.Row(3).substr(14, 50), "Name:              1) " + Padded("SMITH LTD", 28));
    EXPECT_EQ(shown.Line(4), kZone + "Address:           2) 1 MAIN STREET");
    EXPECT_EQ(shown.Line(8), kZone + "'RE' Line:         6)") << "lines 6 to 8 are the new name's own";
    EXPECT_EQ(shown.Line(10), kZone + "Rate Variation:    8) 0");

    Harness stored;
    const std::string addressFile = [&] {
      WriteBillingCode(stored, "ACME", {"SMITH", "JONES"});
      GiveSmithSummaryRecords(stored);
      return stored.folder.Read("ACME.ADD");
    }();
    stored.Keys(std::string("\rACME\rasmith.2\r") + key + "\rq");
    stored.Run();
    EXPECT_EQ(KeyRecordOf(stored, 4), NewKeyRecordBytes("SMITH.2", 2, "", 5, "0")) << stored.Dump();
    EXPECT_EQ(stored.folder.Read("ACME.ADD"), addressFile) << "the address file is not touched";
  }
}

TEST(AddressCopyTest, DifferentAddressGivesTheDottedNameOneOfItsOwn) {
  for (const char* key : {"d", "D"}) {
    SCOPED_TRACE(key);
    Harness harness;
    StartAdding(harness, {"SMITH", "JONES"});
    GiveSmithSummaryRecords(harness);
    harness.Keys(std::string("smith.2\r") + key + "Smith Annex\rq");
    harness.Run();
    EXPECT_EQ(KeyRecordOf(harness, 4), NewKeyRecordBytes("SMITH.2", 4, "", 5, "0")) << harness.Dump();
    EXPECT_EQ(AddressRecordOf(harness, 4), AddressBytes("Smith Annex"));
    EXPECT_EQ(AddressRecordOf(harness, 1), AddressHeaderBytes(" 4", " 3"));
    EXPECT_EQ(AddressRecordOf(harness, 2), AddressRecordBytes("SMITH LTD"))
        << "the base client's address stays";
  }
}

TEST(AddressCopyTest, ReturnAddsNothing) {
  Harness harness;
  StartAdding(harness, {"JONES", "SMITH"});
  const std::string keyFile = harness.folder.Read("ACME.KEY");
  const std::string addressFile = harness.folder.Read("ACME.ADD");
  harness.Keys("smith.2\r\r");
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "Billing Name You Wish To Add?") << harness.Dump();
  EXPECT_EQ(harness.FindRow("SMITH"), 0) << "on a cleared screen";
  EXPECT_EQ(harness.folder.Read("ACME.KEY"), keyFile);
  EXPECT_EQ(harness.folder.Read("ACME.ADD"), addressFile);
}

// Any other key is echoed above the question, which is asked again without the address lines.
TEST(AddressCopyTest, OtherKeyAsksAgainBelowItsEcho) {
  Harness harness;
  AddTo(harness, "smith.2\rx ");
  EXPECT_EQ(harness.Line(1), "") << harness.Dump();
  EXPECT_EQ(harness.Row(3).substr(0, kQuestion.size()), kQuestion);
  EXPECT_EQ(harness.Line(4), kChoices);
  EXPECT_EQ(harness.FindRow("SMITH LTD"), 0);

  Harness echoed;
  AddTo(echoed, "smith.2\rx");
  EXPECT_EQ(echoed.Line(1), kZone + "X") << echoed.Dump();
  EXPECT_EQ(echoed.Row(3).substr(0, kQuestion.size()), kQuestion);

  // F9 is its code-0 character, echoed as nothing; its scan code is that of C
  // and copies nothing.
  Harness functionKey;
  AddTo(functionKey, std::string("smith.2\r\0C", 10));
  EXPECT_EQ(functionKey.Line(1), "") << functionKey.Dump();
  EXPECT_EQ(functionKey.Row(3).substr(0, kQuestion.size()), kQuestion);
  EXPECT_EQ(functionKey.Line(4), kChoices);
  EXPECT_EQ(functionKey.FindRow("For Billing Name:"), 0);
}

// The base name is what comes before the first "."; without a client of
// that name the dotted name gets an address of its own at once.
TEST(AddressCopyTest, BaseNameIsWhatComesBeforeTheFirstPeriod) {
  struct Case {
    const char* typed;
    bool asked;
  };
  const Case kCases[] = {{"smith.2.b", true}, {"brown.1", false}, {".smith", false}, {"smith2.1", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    Harness harness;
    AddTo(harness, std::string(c.typed) + "\r");
    EXPECT_EQ(harness.FindRow(kChoices) != 0, c.asked) << harness.Dump();
    EXPECT_EQ(harness.FindRow("For Billing Name:") != 0, !c.asked);
  }
  EXPECT_EQ(BaseName(Padded("SMITH.2.B", 12)), Padded("SMITH", 12));
  EXPECT_EQ(BaseName(Padded(".X", 12)), std::string(12, ' '));
}

TEST(AddressCopyTest, ExistingDottedNameIsRefusedBeforeAnyQuestion) {
  Harness harness;
  StartAdding(harness, {"SMITH", "SMITH.2"});
  harness.Keys("smith.2\r");
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "*** THIS BILLING NAME ALREADY EXISTS ***") << harness.Dump();
  EXPECT_EQ(harness.FindRow("Not Found But"), 0);
}

// After C, a new street written on Q shows under both names.
TEST(AddressCopyTest, SharedStreetChangedOnTheEntryScreenShowsUnderBothNames) {
  const std::string change =
      "smith.2\rc\r2"
      "9 New Road\rq"
      "\r";
  for (const char* lookUp : {"smith\r", "smith.\r"}) {
    SCOPED_TRACE(lookUp);
    Harness harness;
    AddTo(harness, change + "l" + lookUp);
    EXPECT_EQ(harness.Line(2), "  Address       2) 9 New Road") << harness.Dump();
    EXPECT_EQ(harness.Line(1), "  Name:         1) SMITH LTD");
  }
  Harness harness;
  AddTo(harness, change);
  EXPECT_EQ(AddressRecordOf(harness, 2).substr(28, 25), Padded("9 New Road", 25));
  EXPECT_EQ(KeyRecordOf(harness, 4).substr(12, 2), Int16(2));
}

}  // namespace
}  // namespace custaddr::test
