#include "startup/start_up.h"

#include <cwchar>

#include "run/locations.h"
#include "text/cp437.h"
#include "text/text.h"

namespace custaddr {

namespace {
constexpr std::size_t kTailWidth = 22;
constexpr int kDefaultForeground = 15;  // bright white
constexpr int kDefaultBackground = 1;   // blue

// Reads DISKDRVE; the colours are applied only when all three lines are there.
void ReadConfiguration(Module& module) {
  FileTable& files = module.clientFiles.files;
  Screen& screen = module.screen();
  module.location = location::kConfiguration;
  files.Close(handle::kAddress);
  files.OpenInput(handle::kAddress, "DISKDRVE");
  module.clientFiles.dataDrive = files.ReadTextLine(handle::kAddress);
  if (files.AtEnd(handle::kAddress)) return;

  module.location = location::kColours;
  const int foreground = RoundToInt(TextToNumber(files.ReadTextLine(handle::kAddress)));
  if (files.AtEnd(handle::kAddress)) return;
  const int background = RoundToInt(TextToNumber(files.ReadTextLine(handle::kAddress)));
  screen.SetColour(foreground, background);
  screen.ClearScreen();
}
}  // namespace

CommandLine ParseCommandLine(std::string_view tail) {
  std::string padded(tail.substr(0, kTailWidth));
  padded.resize(kTailWidth, ' ');

  CommandLine result;
  std::string collecting;
  bool codeNameTaken = false;
  for (const char c : padded) {
    if (c != ' ') {
      collecting += c;
      continue;
    }
    if (!collecting.empty() && !codeNameTaken) {
      result.billingCodeName = collecting;
      collecting.clear();
      codeNameTaken = true;
    }
  }

  if (result.billingCodeName.empty()) {
    // 22 characters without a blank: they are all the code name.
    result.billingCodeName = collecting;
    result.startChoice =
        collecting.empty() ? StartChoice::kNothingHandedOver : StartChoice::kBillingCodeHandedOver;
    return result;
  }
  if (collecting.empty()) {
    result.startChoice = StartChoice::kBillingCodeHandedOver;
    return result;
  }
  result.startBillingName = collecting;
  result.startChoice = StartChoice::kBillingNameHandedOver;
  return result;
}

std::string TerminalTextToCp437(std::string_view text) {
  std::string cp437;
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < text.size()) {
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
      cp437 += text[at];
      ++at;
      state = {};
      continue;
    }
    if (const auto byte = TypedKey(static_cast<char32_t>(character))) cp437 += static_cast<char>(*byte);
    at += used;
  }
  return cp437;
}

std::string CommandTail(std::span<const std::string> words) {
  std::string tail;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += TerminalTextToCp437(words[i]);
  }
  const std::size_t first = tail.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : tail.substr(first);
}

Next StartUp(Module& module) {
  Screen& screen = module.screen();
  screen.ClearScreen();
  screen.SetWidth(Screen::kColumns);
  screen.SetColour(kDefaultForeground, kDefaultBackground);

  ReadConfiguration(module);

  module.location = location::kCommandLine;
  const CommandLine handedOver = ParseCommandLine(module.commandTail);
  module.clientFiles.billingCodeName = handedOver.billingCodeName;
  module.startBillingName = handedOver.startBillingName;
  module.startChoice = handedOver.startChoice;
  if (module.startChoice == StartChoice::kNothingHandedOver) return {Step::kOpeningScreen};
  return {Step::kOpenClientFiles};
}

}  // namespace custaddr
