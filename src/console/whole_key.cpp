#include "console/whole_key.h"

namespace custaddr {

std::string ReadWholeKey(Console& console) {
  std::string key = console.ReadKey();
  if (key.front() == '\0') key += console.ReadKey();
  return key;
}

bool IsKeyWithoutCharacter(const std::string& key) { return key.size() == 2 && key.front() == '\0'; }

}  // namespace custaddr
