// libFuzzer entry: any byte string is a candidate script file.
#include <cstdlib>

#include "script_input_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!qm::fuzz::CheckScriptInput(data, size)) std::abort();
  return 0;
}
