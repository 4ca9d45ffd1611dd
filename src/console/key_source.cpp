#include "console/key_source.h"

namespace custaddr {

unsigned char ScriptedKeys::WaitKey() {
  if (keys_.empty()) throw ScriptEnded();
  const auto key = static_cast<unsigned char>(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<unsigned char> ScriptedKeys::PollKey() {
  if (keys_.empty()) return std::nullopt;
  return WaitKey();
}

}  // namespace custaddr
