// The import's readers take any file in time proportional to its length and
// in bounded memory: what is too long is cut or left unread, and told.
#include <gtest/gtest.h>

#include <string>

#include "tools/csv_reader.h"
#include "tools/vcard_reader.h"

namespace custaddr::test {
namespace {

std::string Repeated(std::string_view text, int times) {
  std::string all;
  all.reserve(text.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

bool Told(const ImportReading& reading, std::string_view what) {
  for (const ImportReport& report : reading.reports) {
    if (report.message.find(what) != std::string::npos) return true;
  }
  for (const std::string& note : reading.notes) {
    if (note.find(what) != std::string::npos) return true;
  }
  return false;
}

// A parameter with an unclosed quote never ends the head of its line, and
// each folded line ending in "=" continues it: 440 KB of them are read at
// once (the line has no value, so it is no property); a taken property
// folded beyond 64 KiB is cut there.
TEST(ImportBoundsTest, AFoldedLineIsReadOnceHoweverItIsFolded) {
  const std::string unclosed =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Quote Ltd\r\nNOTE;ENCODING=QUOTED-PRINTABLE;X=\"" +
      Repeated("abcdefghi=\r\n", 40000) + "\r\nEND:VCARD\r\n";
  EXPECT_EQ(ReadVcardClients(unclosed).clients.size(), 1U);
  const std::string folded =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Long Ltd\r\nNOTE:" + Repeated("abcdefghi\r\n ", 10000) +
      "\r\nEND:VCARD\r\n";
  const ImportReading reading = ReadVcardClients(folded);
  EXPECT_EQ(reading.clients.size(), 1U);
  EXPECT_TRUE(Told(reading, "NOTE: the line is longer than 64 KiB: cut there"));
}

// Cards with names of their own, so that no billing name is made twice.
std::string NumberedCards(int count) {
  std::string cards;
  for (int n = 1; n <= count; ++n)
    cards += "BEGIN:VCARD\r\nFN:Card\r\nUID:X/C" + std::to_string(n) + "\r\nEND:VCARD\r\n";
  return cards;
}

TEST(ImportBoundsTest, WhatIsTooLongIsCutOrLeftUnreadAndTold) {
  const struct {
    const char* what;
    std::string file;
    std::size_t clients;
    const char* told;
    int notRead;
  } kCases[] = {
      {"a field of a megabyte", "Billing Name,Name\r\nBIG," + std::string(1 << 20, 'x') + "\r\n", 1,
       "a field longer than 64 KiB is cut there", 0},
      {"a row of 300 fields", "Billing Name,Name\r\nWIDE,Wide Ltd" + Repeated(",x", 298) + "\r\n", 1,
       "298 fields beyond the header's columns left out", 0},
      {"rows beyond the most read (empty rows counted)",
       "Billing Name\r\n" + Repeated("\r\n", 3) + Repeated("R\r\n", 5003), 1,
       "row 5002 and those after it are not read", 6},
      {"a card's line of 70,000 bytes",
       "BEGIN:VCARD\r\nFN:Long Ltd\r\nUID:X/LONG\r\nNOTE:" + std::string(70000, 'x') + "\r\nEND:VCARD\r\n", 1,
       "NOTE: the line is longer than 64 KiB: cut there", 0},
      {"cards beyond the most read", NumberedCards(5002), 5000, "card 5001 and those after it are not read",
       2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ImportReading reading =
        c.file.starts_with("BEGIN") ? ReadVcardClients(c.file) : ReadCsvClients(c.file);
    EXPECT_EQ(reading.clients.size(), c.clients);
    EXPECT_TRUE(Told(reading, c.told));
    EXPECT_EQ(reading.notRead, c.notRead);
  }
}

}  // namespace
}  // namespace custaddr::test
