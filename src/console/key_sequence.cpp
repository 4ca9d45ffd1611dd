#include "console/key_sequence.h"

#include <algorithm>

#include "text/cp437.h"

namespace custaddr {
namespace {

constexpr char kEscape = '\x1b';
// No key's number is this large; larger ones are held at it.
constexpr int kLargestNumber = 1000;

// PC scan codes of the keys without a character.
constexpr unsigned char kF1 = 59;
constexpr unsigned char kHome = 71;
constexpr unsigned char kUp = 72;
constexpr unsigned char kPageUp = 73;
constexpr unsigned char kLeft = 75;
constexpr unsigned char kRight = 77;
constexpr unsigned char kEnd = 79;
constexpr unsigned char kDown = 80;
constexpr unsigned char kPageDown = 81;
constexpr unsigned char kInsert = 82;
constexpr unsigned char kDelete = 83;
constexpr unsigned char kShiftTab = 15;
constexpr unsigned char kF11 = 133;
constexpr unsigned char kF12 = 134;
// Ctrl-@: the PC gives 0 and scan code 3.
constexpr unsigned char kCtrlAt = 3;

std::string WithoutCharacter(unsigned char scan) { return std::string{'\0', static_cast<char>(scan)}; }
std::string UnknownKey() { return WithoutCharacter(0); }

bool IsParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsDigits(std::string_view text) {
  return text.find_first_not_of("0123456789;") == std::string_view::npos;
}

unsigned char At(std::string_view bytes, std::size_t index) {
  return static_cast<unsigned char>(bytes[index]);
}

// The length of the control sequence ESC [ ... at the start of the bytes, or
// nullopt when they end before its final byte.
std::optional<std::size_t> ControlSequenceLength(std::string_view bytes) {
  if (bytes.size() < 3) return std::nullopt;
  // The linux console's function keys: ESC [ [ and one letter.
  if (bytes[2] == '[') return bytes.size() < 4 ? std::nullopt : std::optional<std::size_t>(4);
  // An X10 mouse report: ESC [ M and three bytes of any value.
  if (bytes[2] == 'M') return bytes.size() < 6 ? std::nullopt : std::optional<std::size_t>(6);
  std::size_t at = 2;
  while (at < bytes.size() && IsParameter(At(bytes, at))) ++at;
  // rxvt ends its shifted editing keys with $, elsewhere an intermediate byte.
  if (at < bytes.size() && bytes[at] == '$' && IsDigits(bytes.substr(2, at - 2))) return at + 1;
  while (at < bytes.size() && IsIntermediate(At(bytes, at))) ++at;
  if (at == bytes.size()) return std::nullopt;
  // A byte that cannot stand in the sequence ends it; it is read anew.
  return IsFinal(At(bytes, at)) ? at + 1 : at;
}

// The length of the escape sequence at the start of the bytes (which begin
// with ESC), or nullopt when they end inside it. Length 1 is the Esc key.
std::optional<std::size_t> SequenceLength(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const unsigned char second = At(bytes, 1);
  if (second == '[') return ControlSequenceLength(bytes);
  if (second == 'O') {
    if (bytes.size() < 3) return std::nullopt;
    return At(bytes, 2) >= 0x20 && At(bytes, 2) <= 0x7E ? 3 : 2;
  }
  if (IsIntermediate(second)) {
    std::size_t at = 1;
    while (at < bytes.size() && IsIntermediate(At(bytes, at))) ++at;
    if (at == bytes.size()) return std::nullopt;
    return At(bytes, at) >= 0x30 && At(bytes, at) <= 0x7E ? at + 1 : at;
  }
  if (second >= 0x30 && second <= 0x7E) return 2;
  // ESC before another ESC, a control code or a byte above 127: Esc pressed on its own.
  return 1;
}

// The number before the first ";" of the parameters: the key of ESC [ n ~.
int FirstNumber(std::string_view parameters) {
  int number = 0;
  for (const char digit : parameters) {
    if (digit < '0' || digit > '9') break;
    number = std::min(number * 10 + (digit - '0'), kLargestNumber);
  }
  return number;
}

// The VT220 editing and function keys, as ESC [ n ~ numbers them (rxvt ends
// the modified ones with ^, @ or $ instead).
std::optional<unsigned char> NumberedKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      break;
  }
  if (number >= 11 && number <= 15) return static_cast<unsigned char>(kF1 + number - 11);
  if (number >= 17 && number <= 21) return static_cast<unsigned char>(kF1 + 5 + number - 17);
  return std::nullopt;
}

// The keys named by a final letter: cursor keys, Home and End, F1 to F4 and
// Shift-Tab. The lower-case arrows are rxvt's modified ones.
std::optional<unsigned char> LetterKey(char letter) {
  switch (letter) {
    case 'A':
    case 'a':
      return kUp;
    case 'B':
    case 'b':
      return kDown;
    case 'C':
    case 'c':
      return kRight;
    case 'D':
    case 'd':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<unsigned char>(kF1 + letter - 'P');
    case 'Z':
      return kShiftTab;
    default:
      return std::nullopt;
  }
}

std::string KeyOrUnknown(std::optional<unsigned char> scan) {
  return scan ? WithoutCharacter(*scan) : UnknownKey();
}

std::string ControlSequenceKeys(std::string_view sequence) {
  if (sequence.size() == 4 && sequence[2] == '[') {
    const char letter = sequence[3];
    if (letter >= 'A' && letter <= 'E')
      return WithoutCharacter(static_cast<unsigned char>(kF1 + letter - 'A'));
    return UnknownKey();
  }
  const std::string_view body = sequence.substr(2);
  if (body.empty()) return UnknownKey();
  const char final = body.back();
  const std::string_view parameters = body.substr(0, body.size() - 1);
  // Mouse reports: X10 (ESC [ M and three bytes), SGR (ESC [ < ... M or m)
  // and urxvt (ESC [ numbers M); focus in and out (ESC [ I, ESC [ O).
  if (body.front() == 'M' || (final == 'M' && !parameters.empty()) ||
      (body.front() == '<' && (final == 'M' || final == 'm'))) {
    return {};
  }
  if ((final == 'I' || final == 'O') && parameters.empty()) return {};
  if (!IsDigits(parameters)) return UnknownKey();
  if (final == '~' || final == '^' || final == '@' || final == '$') {
    const int number = FirstNumber(parameters);
    // The brackets of a pasted text.
    if (number == 200 || number == 201) return {};
    return KeyOrUnknown(NumberedKey(number));
  }
  // ESC [ A, or with modifiers ESC [ 1 ; 5 A; rxvt's shifted arrows are lower case.
  const bool plain = parameters.empty() || (FirstNumber(parameters) == 1 && parameters.substr(0, 2) == "1;");
  if (!plain || (final >= 'a' && final <= 'd' && !parameters.empty())) return UnknownKey();
  return KeyOrUnknown(LetterKey(final));
}

// ESC O and one byte: the cursor keys and F1 to F4 in keypad-transmit mode,
// and the numeric keypad in application mode, which gives its characters.
std::string SingleShiftKeys(char final) {
  if (final == 'M') return "\r";
  if (final >= 'p' && final <= 'y') return std::string(1, static_cast<char>('0' + final - 'p'));
  switch (final) {
    case 'j':
      return "*";
    case 'k':
      return "+";
    case 'l':
      return ",";
    case 'm':
      return "-";
    case 'n':
      return ".";
    case 'o':
      return "/";
    case 'X':
      return "=";
    default:
      return KeyOrUnknown(LetterKey(final));
  }
}

// The key codes of one typed character.
std::string CharacterKeys(char32_t character) {
  if (character == U'\r' || character == U'\n') return "\r";
  if (character == 127 || character == 8) return "\b";
  // A bare 0 would make the next key read as a scan code.
  if (character == 0) return WithoutCharacter(kCtrlAt);
  const auto key = TypedKey(character);
  return key ? std::string(1, static_cast<char>(*key)) : std::string();
}

}  // namespace

void KeySequences::UseSingleByteSet(const std::array<char32_t, 256>& characters) {
  singleByteSet_ = characters;
}

void KeySequences::Add(std::string sequence, std::string keys) {
  described_.emplace_back(std::move(sequence), std::move(keys));
}

std::string KeySequences::KeysOf(std::string_view sequence) const {
  for (const auto& [described, keys] : described_) {
    if (described == sequence) return keys;
  }
  if (sequence.size() == 1) return "\x1b";
  if (sequence[1] == '[') return ControlSequenceKeys(sequence);
  if (sequence[1] == 'O' && sequence.size() == 3) return SingleShiftKeys(sequence[2]);
  return UnknownKey();
}

void KeySequences::AppendCharacter(std::string_view bytes, bool moreMayFollow, Keys& read) const {
  if (singleByteSet_) {
    read.keys += CharacterKeys((*singleByteSet_)[At(bytes, 0)]);
    ++read.used;
    return;
  }
  Utf8Character next = FirstUtf8Character(bytes);
  if (next.length == 0) {
    if (moreMayFollow) return;
    next = {kNoCharacter, bytes.size(), false};
  }
  read.keys += CharacterKeys(next.character);
  read.used += next.length;
}

KeySequences::Keys KeySequences::Read(std::string_view bytes, bool moreMayFollow) const {
  Keys read;
  while (read.used < bytes.size()) {
    const std::string_view rest = bytes.substr(read.used);
    const std::size_t before = read.used;
    if (rest.front() != kEscape) {
      AppendCharacter(rest, moreMayFollow, read);
      if (read.used == before) break;
      continue;
    }
    std::optional<std::size_t> length = SequenceLength(rest);
    if (!length) {
      if (moreMayFollow) break;
      length = rest.size();
    }
    read.keys += KeysOf(rest.substr(0, *length));
    read.used += *length;
  }
  return read;
}

}  // namespace custaddr
