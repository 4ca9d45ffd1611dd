// The client-files fuzz target for libFuzzer (clang's -fsanitize=fuzzer).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client_files_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  custaddr::fuzz::RunClientFilesInput(custaddr::fuzz::ClientFilesInput::Decode(bytes));
  return 0;
}
