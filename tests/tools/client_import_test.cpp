#include "tools/client_import.h"

#include <gtest/gtest.h>

#include "ageing/new_client_files.h"
#include "files/encoding.h"
#include "support/client_fixture.h"
#include "support/limits_fixture.h"
#include "tools/consistency_checker.h"

namespace custaddr::test {
namespace {

constexpr std::size_t kAgeingLength = 96;
constexpr std::size_t kKeyLength = 57;

ImportedClient Client(std::string_view billingName, std::string_view nameLine) {
  ImportedClient client;
  client.billingName = Padded(billingName, 12);
  client.nameLine = std::string(nameLine);
  return client;
}

ImportOutcome ImportInto(Harness& harness, const std::vector<ImportedClient>& clients) {
  FileTable table(harness.drives, harness.disk);
  ClientFiles clientFiles(table);
  clientFiles.dataDrive = "B";
  clientFiles.billingCodeName = "ACME";
  SilentNotices notices;
  OpenClientFilesForAdding(clientFiles, notices);
  ImportOutcome outcome;
  AddImportedClients(clientFiles, clients, outcome);
  table.CloseAll();
  return outcome;
}

void Patch(Harness& harness, const std::string& file, std::size_t at, std::string_view bytes) {
  std::string all = harness.folder.Read(file);
  all.replace(at, bytes.size(), bytes);
  harness.folder.Write(file, all);
}

// A reading made before the lock holds while every answer it got is the
// same under the lock: a name it asked about that is stored or removed since
// tells it to read again; a name it never asked about does not.
TEST(ClientImportTest, RecordedAnswersTellWhetherAReadingStillHolds) {
  RecordedNameTest recorded({Padded("ALPHA", 12)});
  const StoredNameTest asked = recorded.Test();
  EXPECT_TRUE(asked(Padded("ALPHA", 12)));
  EXPECT_FALSE(asked(Padded("BRAVO", 12)));
  EXPECT_FALSE(asked(Padded("BRAVO", 12)));
  const auto storedNow = [](std::set<std::string, std::less<>> names) -> StoredNameTest {
    return [names = std::move(names)](std::string_view name) { return names.contains(name); };
  };
  EXPECT_TRUE(recorded.SameAnswers(storedNow({Padded("ALPHA", 12), Padded("CHARLIE", 12)})));
  EXPECT_FALSE(recorded.SameAnswers(storedNow({Padded("ALPHA", 12), Padded("BRAVO", 12)})));
  EXPECT_FALSE(recorded.SameAnswers(storedNow({})));
}

// The figures go to the current period's fields as the balance screen
// stores them: the start balance rounded to cents, the credits negative.
TEST(ClientImportTest, TheOpeningFiguresGoToTheCurrentPeriod) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA"});
  Patch(harness, "ACME.AGE", 0, AgeingHeaderBytes(" 3", " 1", " 3").substr(0, 24));
  ImportedClient client = Client("NEW", "New Ltd");
  client.startBalance = 100.505;
  client.charges = 5.25;
  client.credits = 20;
  EXPECT_EQ(ImportInto(harness, {client}).imported, 1);

  std::string expected = ZeroRecord(kAgeingLength);
  expected.replace(8 * 2, 8, EncodeDouble(100.5));
  expected.replace(8 * 6, 8, EncodeDouble(5.25));
  expected.replace(8 * 10, 8, EncodeDouble(-20));
  EXPECT_EQ(harness.folder.Read("ACME.AGE").substr(kAgeingLength * 3, kAgeingLength), expected);
  EXPECT_EQ(harness.folder.Read("ACME.KEY").substr(kKeyLength * 2, kKeyLength),
            KeyRecordBytes("NEW", 3, 4).replace(22, 32, Padded("", 32)).replace(56, 1, "0"));
  EXPECT_TRUE(CheckBillingCode(harness.drives, "B", "ACME").Clean());
}

// A removed address record is handed out again before the file grows, as
// the adding dialogue does.
// An address file that fills while the files are open (the opening releases
// what no name leads to) stops the adding at the first client needing a
// record, with nothing of it written.
TEST(ClientImportTest, AFullAddressFileStopsTheAdding) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA"});
  FileTable table(harness.drives, harness.disk);
  ClientFiles clientFiles(table);
  clientFiles.dataDrive = "B";
  clientFiles.billingCodeName = "ACME";
  SilentNotices notices;
  OpenClientFilesForAdding(clientFiles, notices);
  WriteFullAddressFile(harness.folder);
  const std::string key = harness.folder.Read("ACME.KEY");
  ImportOutcome outcome;
  AddImportedClients(clientFiles, {Client("NEW1", "One"), Client("NEW2", "Two")}, outcome);
  table.CloseAll();
  EXPECT_EQ(outcome.imported, 0);
  EXPECT_EQ(outcome.notImported, 2);
  ASSERT_TRUE(outcome.stop);
  EXPECT_EQ(outcome.stop->message, "the address file is full (10000 records)");
  EXPECT_EQ(harness.folder.Read("ACME.KEY"), key);
}

TEST(ClientImportTest, ARemovedAddressRecordIsTakenFirst) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA", "BRAVO"});
  harness.folder.Write("ACME.ADD", AddressHeaderBytes(" 4", " 2") + AddressRecordBytes("ALPHA LTD") +
                                       AddressRecordBytes("BRAVO LTD") + AddressRecordBytes("||||||||.|||"));
  EXPECT_EQ(ImportInto(harness, {Client("NEW", "New Ltd"), Client("NEWER", "Newer Ltd")}).imported, 2);
  const std::string address = harness.folder.Read("ACME.ADD");
  EXPECT_EQ(address.substr(0, 53), AddressHeaderBytes(" 5", " 4").substr(0, 53));
  EXPECT_EQ(address.substr(128 * 3, 28), Padded("New Ltd", 28));
  EXPECT_EQ(address.substr(128 * 4, 28), Padded("Newer Ltd", 28));
  EXPECT_TRUE(CheckBillingCode(harness.drives, "B", "ACME").Clean());
}

// Sharing the address of a damaged entry would make another: refused, and
// the clients after it imported.
TEST(ClientImportTest, AClientSharingADamagedAddressIsRefused) {
  Harness harness;
  WriteBillingCode(harness, "ACME", {"ALPHA"});
  Patch(harness, "ACME.KEY", kKeyLength + 12, Int16(0));
  ImportedClient shared = Client("ALPHA.2", "");
  shared.source = {SourcePosition::Kind::kRow, 2};
  shared.sharesAddressOf = Padded("ALPHA", 12);
  const ImportOutcome outcome = ImportInto(harness, {shared, Client("NEW", "New Ltd")});
  EXPECT_EQ(outcome.imported, 1);
  ASSERT_EQ(outcome.refusals.size(), 1U);
  EXPECT_EQ(outcome.refusals[0].Line(),
            "row 2: refused: the address it shares is damaged (address record 0)");
}

}  // namespace
}  // namespace custaddr::test
