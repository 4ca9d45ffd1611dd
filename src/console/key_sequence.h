#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/cp437.h"

namespace custaddr {

// The bytes a terminal sends for its keys, read as DOS key codes: a CP437
// byte, or 0 and the PC scan code.
//
// An escape sequence is read whole by its standard form (ESC [ with parameter,
// intermediate and final bytes; ESC O and one byte; ESC and one byte; the
// three bytes of an X10 mouse report), so that none of its characters is
// taken for a typed key. A sequence that names a key of the PC keyboard gives
// that key, whatever modifiers it carries; any other sequence gives a key
// without a character (0, then scan code 0). Mouse and focus reports and the
// brackets around a paste are no keys at all: the pasted characters arrive as
// if typed, as they do from a terminal that does not bracket pastes.
class KeySequences {
 public:
  // A byte that is no character of the terminal's set.
  static constexpr char32_t kNoCharacter = kReplacementCharacter;

  // A UTF-8 terminal.
  KeySequences() = default;
  // A terminal with a single-byte set: the character each byte stands for,
  // kNoCharacter where the set has none.
  void UseSingleByteSet(const std::array<char32_t, 256>& characters);
  // A sequence the terminal's description gives for a key, with the key codes
  // it stands for; it is looked up before the common forms of the terminals.
  void Add(std::string sequence, std::string keys);

  struct Keys {
    std::string keys;      // DOS key codes
    std::size_t used = 0;  // bytes read
  };
  // Reads the bytes as far as they form whole keys. While more bytes may
  // follow, a sequence or a character cut off at the end is left unread;
  // otherwise it is taken as it stands: a lone ESC is the Esc key, the start
  // of a longer sequence a key without a character, a cut UTF-8 character
  // the stand-in.
  Keys Read(std::string_view bytes, bool moreMayFollow) const;

 private:
  std::string KeysOf(std::string_view sequence) const;
  void AppendCharacter(std::string_view bytes, bool moreMayFollow, Keys& read) const;

  std::optional<std::array<char32_t, 256>> singleByteSet_;
  std::vector<std::pair<std::string, std::string>> described_;
};

}  // namespace custaddr
