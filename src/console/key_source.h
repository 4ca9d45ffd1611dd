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

// Plays a fixed list of key bytes, for tests. Keys added are typed ahead:
// a poll takes them as a wait does, unless a hold or idle polls come first.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  explicit ScriptedKeys(std::string_view keys) { Add(keys); }
  void Add(std::string_view keys) {
    for (const char key : keys) script_.push_back({Kind::kKey, static_cast<unsigned char>(key)});
  }
  // A key without a character: code 0, then its scan code.
  void AddScan(unsigned char scanCode) {
    Add(std::string_view("\0", 1));
    script_.push_back({Kind::kKey, scanCode});
  }
  // The operator types what follows only once the program waits for a key:
  // every poll until then finds none.
  void AddHold() { script_.push_back({Kind::kHold, 0}); }
  // The operator types nothing during this many polls; a wait skips them.
  void AddIdlePolls(int count) {
    for (int i = 0; i < count; ++i) script_.push_back({Kind::kIdlePoll, 0});
  }
  bool Empty() const { return script_.empty(); }

  unsigned char WaitKey() override;
  std::optional<unsigned char> PollKey() override;

 private:
  enum class Kind { kKey, kHold, kIdlePoll };
  struct Entry {
    Kind kind;
    unsigned char key;
  };

  std::deque<Entry> script_;
};

}  // namespace custaddr
