#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace custaddr {

// Delivers DOS key codes: a CP437 byte, or 0 followed by the PC scan code.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key byte.
  virtual unsigned char WaitKey() = 0;
  // The next key byte if one is waiting, at once.
  virtual std::optional<unsigned char> PollKey() = 0;
};

// Raised by a scripted key source when its keys are used up: the run ends cleanly.
class ScriptEnded : public std::runtime_error {
 public:
  ScriptEnded() : std::runtime_error("scripted keys used up") {}
};

// Plays a fixed list of key bytes, for tests.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  explicit ScriptedKeys(std::string_view keys) { Add(keys); }
  void Add(std::string_view keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  // A key without a character: code 0, then its scan code.
  void AddScan(unsigned char scanCode) {
    keys_.push_back('\0');
    keys_.push_back(static_cast<char>(scanCode));
  }
  bool Empty() const { return keys_.empty(); }

  unsigned char WaitKey() override;
  std::optional<unsigned char> PollKey() override;

 private:
  std::deque<char> keys_;
};

}  // namespace custaddr
