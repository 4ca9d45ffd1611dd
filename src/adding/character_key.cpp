#include "adding/character_key.h"

namespace custaddr {

std::string ReadCharacterKey(Module& module) {
  std::string key = module.console.ReadKey();
  if (key.front() == '\0') module.console.ReadKey();
  return key;
}

}  // namespace custaddr
