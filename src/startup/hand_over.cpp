#include "startup/hand_over.h"

#include "files/chain.h"

namespace custaddr {

Next HandOver(Module& module, std::string_view program) {
  module.chainProgram = ChainTo(module.clientFiles.files, module.programFolders, program);
  return {Step::kChained};
}

}  // namespace custaddr
