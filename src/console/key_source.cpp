#include "console/key_source.h"

namespace custaddr {

unsigned char ScriptedKeys::WaitKey() {
  while (!script_.empty() && script_.front().kind != Kind::kKey) script_.pop_front();
  if (script_.empty()) throw ScriptEnded();
  const unsigned char key = script_.front().key;
  script_.pop_front();
  return key;
}

std::optional<unsigned char> ScriptedKeys::PollKey() {
  if (script_.empty() || script_.front().kind == Kind::kHold) return std::nullopt;
  if (script_.front().kind == Kind::kIdlePoll) {
    script_.pop_front();
    return std::nullopt;
  }
  return WaitKey();
}

}  // namespace custaddr
