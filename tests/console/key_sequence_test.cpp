#include "console/key_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace custaddr {
namespace {

using namespace std::literals;

// Key codes as the PC gives them: 0 and the scan code for a key without a character.
std::string Scan(unsigned char code) { return "\0"s + static_cast<char>(code); }
const std::string kUnknown = Scan(0);

struct Case {
  std::string bytes;
  std::string keys;
};

// Everything the terminal sent has come: what is cut off is taken as it stands.
TEST(KeySequencesTest, TheTerminalsBytesBecomeDosKeys) {
  const Case kCases[] = {
      {"aZ 9", "aZ 9"},
      {"\r", "\r"},
      {"\n", "\r"},
      {"\x7f", "\b"},
      {"\b", "\b"},
      {"\x03", "\x03"},
      {"\0"s, Scan(3)},  // Ctrl-@: a bare 0 would make the next key a scan code
      {"\xC3\xA9", "\x82"},
      {"\xE2\x82\xAC", "?"},  // no CP437 form
      {"\xC2\x85", ""},       // a C1 control is no key
      // Not UTF-8: one stand-in for each part that forms no character, never
      // the character an overlong form would spell ("/", NUL).
      {"\xC0\xAF", "??"},
      {"\xE0\x80\x80", "???"},
      {"\xC0\x80", "??"},
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"\xE2\x82", "?"},             // cut off
      {"\xE2"
       "A",
       "?A"},
      // Cursor and editing keys in their xterm, VT220, rxvt and linux forms.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", Scan(72) + Scan(80) + Scan(77) + Scan(75)},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", Scan(72) + Scan(80) + Scan(77) + Scan(75)},
      {"\x1b[H\x1bOH\x1b[1~\x1b[7~", Scan(71) + Scan(71) + Scan(71) + Scan(71)},
      {"\x1b[F\x1bOF\x1b[4~\x1b[8~", Scan(79) + Scan(79) + Scan(79) + Scan(79)},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", Scan(82) + Scan(83) + Scan(73) + Scan(81)},
      {"\x1b[Z", Scan(15)},
      // F1 to F12.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", Scan(59) + Scan(60) + Scan(61) + Scan(62)},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", Scan(59) + Scan(60) + Scan(61) + Scan(62) + Scan(63)},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", Scan(64) + Scan(65) + Scan(66) + Scan(67) + Scan(68)},
      {"\x1b[23~\x1b[24~", Scan(133) + Scan(134)},
      {"\x1b[[A\x1b[[E", Scan(59) + Scan(63)},
      // Modifiers keep the key.
      {"\x1b[1;5A\x1b[1;2H\x1b[3;5~\x1b[15;2~\x1b[1;5P",
       Scan(72) + Scan(71) + Scan(83) + Scan(63) + Scan(59)},
      {"\x1b[a\x1bOd\x1b[2$\x1b[5^\x1b[6@", Scan(72) + Scan(75) + Scan(82) + Scan(73) + Scan(81)},
      // The numeric keypad in application mode gives its characters.
      {"\x1bOM\x1bOp\x1bOy\x1bOk", "\r09+"},
      // Sequences that name no key: a key without a character each, none of
      // their bytes a typed key.
      {"\x1b[25~", kUnknown},
      {"\x1b[1;5E", kUnknown},
      {"\x1b[?1;2c", kUnknown},
      {"\x1b[1 q", kUnknown},  // an intermediate byte
      {"\x1bOx", "8"},
      {"\x1bx", kUnknown},  // Alt-x
      {"\x1b(B", kUnknown},
      // Reports and paste brackets are no keys; the pasted characters are typed.
      {"\x1b[M !!", ""},
      {"\x1b[M\xff\xff\xff", ""},
      {"\x1b[<0;10;5M\x1b[<0;10;5m", ""},
      {"\x1b[32;10;5M", ""},
      {"\x1b[I\x1b[O", ""},
      {"\x1b[200~AB\rC\x1b[201~", "AB\rC"},
      // Esc on its own, also before another sequence or a control code.
      {"\x1b", "\x1b"},
      {"\x1b\x1b[A", "\x1b" + Scan(72)},
      {"\x1b\r", "\x1b\r"},
      // A sequence cut off is one key without a character; a byte that cannot
      // stand in a sequence ends it and is read as typed.
      {"\x1b[", kUnknown},
      {"\x1b[1;5", kUnknown},
      {"\x1bO", kUnknown},
      {"\x1b[1\rA", kUnknown + "\rA"},
      {"\x1b[" + std::string(40, '1') + "~", kUnknown},
  };
  const KeySequences sequences;
  for (const Case& c : kCases) {
    const KeySequences::Keys read = sequences.Read(c.bytes, false);
    EXPECT_EQ(read.keys, c.keys) << testing::PrintToString(c.bytes);
    EXPECT_EQ(read.used, c.bytes.size()) << testing::PrintToString(c.bytes);
  }
}

// While more may follow, a sequence or character cut off at the end waits.
TEST(KeySequencesTest, WhatIsCutOffWaitsForTheRest) {
  struct WaitCase {
    std::string_view bytes;
    std::string keys;
    std::size_t used;
  };
  const WaitCase kCases[] = {
      {"\x1b", "", 0},   {"A\x1b[1", "A", 1},   {"\x1b[M !", "", 0},         {"\x1bO", "", 0},
      {"\x1b[[", "", 0}, {"B\xE2\x82", "B", 1}, {"\x1b[A\x1b", Scan(72), 3},
  };
  const KeySequences sequences;
  for (const WaitCase& c : kCases) {
    const KeySequences::Keys read = sequences.Read(c.bytes, true);
    EXPECT_EQ(read.keys, c.keys) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(read.used, c.used) << testing::PrintToString(std::string(c.bytes));
  }
}

// The terminal's description comes first: a vt100's ESC O t is F5, and a
// sequence only it knows names its key.
TEST(KeySequencesTest, TheTerminalDescriptionsSequencesComeFirst) {
  KeySequences sequences;
  sequences.Add("\x1bOt", Scan(63));
  sequences.Add("\x1b[E", Scan(71));
  EXPECT_EQ(sequences.Read("\x1bOt\x1b[E\x1bOu", false).keys, Scan(63) + Scan(71) + "5");
}

TEST(KeySequencesTest, ASingleByteSetGivesEachBytesCharacter) {
  std::array<char32_t, 256> latin1{};
  for (std::size_t byte = 0; byte < latin1.size(); ++byte) latin1[byte] = static_cast<char32_t>(byte);
  latin1[0xA4] = KeySequences::kNoCharacter;
  KeySequences sequences;
  sequences.UseSingleByteSet(latin1);
  // é and ß in CP437; no euro in this set; 0x85 a C1 control; cursor keys as before.
  EXPECT_EQ(sequences
                .Read("\xE9\xDF\xA4\x85"
                      "A\x1b[A",
                      false)
                .keys,
            "\x82\xE1?A" + Scan(72));
}

}  // namespace
}  // namespace custaddr
