#include "lookup/lookup_dialogue.h"

#include <gtest/gtest.h>

#include "lookup/lookup_fixture.h"

namespace custaddr::test {
namespace {

TEST(LookUpDialogueTest, PromptAsksAtRowElevenColumnTwenty) {
  Harness harness;
  Acme acme(harness, {"SMITH"});
  harness.Keys(kOpenAcmeAndLookUp);
  harness.Run();
  EXPECT_EQ(harness.Line(7), std::string(19, ' ') + "/    To Start At First Name In List") << harness.Dump();
  EXPECT_EQ(harness.Line(9), std::string(19, ' ') + "NAME To Look For Or Print");
  EXPECT_EQ(harness.screen().CursorRow(), 11);
  EXPECT_EQ(harness.screen().CursorColumn(), 20);
  EXPECT_TRUE(harness.screen().CursorVisible());
  EXPECT_EQ(harness.screen().CursorStartLine(), 0);
  EXPECT_EQ(harness.screen().CursorStopLine(), 7);
}

TEST(LookUpDialogueTest, FindsTheFirstNameInNameOrderThatBeginsWithTheText) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case kCases[] = {
      {"smi\r", "SMITH"},                  // lower case
      {"s mi\r", "SMITH"},                 // a blank inside
      {"SMITHSONIANS\r", "SMITHSONIANS"},  // 12 characters are accepted
      {"   \r", "ADAMS"},                  // blanks only: position 1
      {"/\r", "ADAMS"},                    // the first name
      {"j\r", "JONES"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    Harness harness;
    // Record order is not name order, and the index is marked unsorted.
    Acme acme(harness, {"SMITHSONIANS", "SMITH", "JONES", "ADAMS", "SMITHERS"}, "U ");
    harness.Keys(kOpenAcmeAndLookUp);
    harness.Keys(c.typed);
    harness.Run();
    EXPECT_EQ(ShownBillingName(harness), c.shown) << harness.Dump();
  }
}

TEST(LookUpDialogueTest, SlashOnAnUnsortedIndexSortsItFirst) {
  Harness harness;
  Acme acme(harness, {"SMITH", "ADAMS"}, "U ");
  harness.Keys(kOpenAcmeAndLookUp);
  harness.Keys("/\r");
  harness.Run();
  EXPECT_EQ(harness.Line(1), "  Name:         1) ADAMS LTD") << harness.Dump();
  EXPECT_EQ(harness.module.clientFiles.nameIndex.indexSortState, 'S');
  EXPECT_EQ(harness.module.browse.currentPosition, 1);
}

TEST(LookUpDialogueTest, RefusalsShowTheirNoticeAboveThePromptAgain) {
  struct Case {
    bool withNames;
    const char* typed;
    const char* notice;
  };
  const Case kCases[] = {
      {true, "SMITHSONIANSX\r", "*** TOO LONG ***"},  // 13 characters
      {true, "JONES\r", "*** THIS ENTRY NOT FOUND ***"},
      {false, "SMITH\r", "*** THIS ENTRY NOT FOUND ***"},  // no billing name at all
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    Harness harness;
    if (c.withNames) {
      WriteBillingCode(harness, "ACME", {"SMITH"});
    } else {
      WriteBillingCode(harness, "ACME", {});
    }
    harness.Keys(kOpenAcmeAndLookUp);
    harness.Keys(c.typed);
    harness.Run();
    EXPECT_EQ(harness.Line(2), kZone + c.notice) << harness.Dump();
    EXPECT_EQ(harness.Line(7), std::string(19, ' ') + "/    To Start At First Name In List");
    EXPECT_EQ(harness.screen().CursorRow(), 11);
  }
}

TEST(LookUpDialogueTest, EmptyAnswerGoesBackToTheModuleMenu) {
  Harness harness;
  Acme acme(harness, {"SMITH"});
  harness.Keys(kOpenAcmeAndLookUp);
  harness.Keys("\r");
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "A  ADD New Names & Addresses") << harness.Dump();
}

TEST(LookUpDialogueTest, SlashOnAFileWithoutLiveNamesReportsItEmpty) {
  Harness harness;
  Acme acme(harness, {"SMITH"});
  acme.SetKeyText(2, key_field::kBillingName, kMarker);
  harness.Keys(kOpenAcmeAndLookUp);
  harness.Keys("/\r");
  harness.Run();
  EXPECT_EQ(harness.Line(2), kZone + "*** FILE NOW EMPTY ***") << harness.Dump();
  EXPECT_EQ(harness.Line(5), kZone + "A  ADD New Names & Addresses") << "the menu follows below";
}

TEST(LookUpDialogueTest, CommandLineHandOverLooksTheNameUp) {
  Harness harness;
  Acme acme(harness, {"SMITH", "JONES"});
  harness.module.commandTail = "ACME jon";
  harness.Run();
  EXPECT_EQ(ShownBillingName(harness), "JONES") << harness.Dump();
}

}  // namespace
}  // namespace custaddr::test
