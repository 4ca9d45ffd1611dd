#include "console/console.h"

namespace custaddr {

namespace {

constexpr unsigned char kNoCharacter = 0;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kEscape = 27;
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kLeftArrowScan = 75;
// The DOS line editor holds at most 255 characters.
constexpr std::size_t kMaxLineLength = 255;

}  // namespace

// A key without a character answers no question: it comes as its code-0
// character alone, and the scan code that follows it at once is taken here, so
// that it never reads as a letter (End's would be "O", the right arrow's "M").
std::string Console::ReadKey() {
  BeforeKeyWait();
  display_.Show(screen_);
  const unsigned char key = keys_.WaitKey();
  if (key == kNoCharacter) keys_.WaitKey();
  return std::string(1, static_cast<char>(key));
}

std::string Console::ReadCharacterKey() {
  for (;;) {
    std::string key = ReadKey();
    if (key.front() != static_cast<char>(kNoCharacter)) return key;
  }
}

std::string Console::PollKey() {
  const auto key = keys_.PollKey();
  if (!key) return {};
  if (*key == kNoCharacter) keys_.WaitKey();
  return std::string(1, static_cast<char>(*key));
}

std::string Console::ReadLine() {
  BeforeKeyWait();
  std::string line;
  const auto eraseLast = [&] {
    if (line.empty()) return;
    line.pop_back();
    screen_.EraseBack();
  };
  for (;;) {
    display_.Show(screen_);
    const unsigned char key = keys_.WaitKey();
    if (key == kEnter) break;
    if (key == kNoCharacter) {
      // The scan code follows at once; only the left arrow edits.
      if (keys_.WaitKey() == kLeftArrowScan) eraseLast();
      continue;
    }
    if (key == kBackspace) {
      eraseLast();
      continue;
    }
    if (key == kEscape) {
      while (!line.empty()) eraseLast();
      continue;
    }
    if (key < kFirstPrintable || line.size() >= kMaxLineLength) continue;
    line.push_back(static_cast<char>(key));
    screen_.EchoCharacter(key);
  }
  screen_.PrintNewLine();
  return line;
}

}  // namespace custaddr
