#pragma once

#include <filesystem>

#include "run/module.h"

namespace custaddr {

// How a run ended.
struct Outcome {
  enum class Kind {
    kExit,         // back to the operating system
    kChain,        // hand over to `program`
    kScriptEnded,  // the scripted keys of a test ran out
  };
  Kind kind = Kind::kExit;
  std::filesystem::path program;
};

// Start-up, then the dialogue steps until the module ends or chains.
Outcome RunModule(Module& module);

}  // namespace custaddr
