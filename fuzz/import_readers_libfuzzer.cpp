// The import readers' fuzz target for libFuzzer (clang's -fsanitize=fuzzer).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import_readers_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  custaddr::fuzz::RunImportReadersInput(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
