// libFuzzer entry: any byte string is a candidate imploded stream.
#include <cstdlib>

#include "explode_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!qm::fuzz::CheckExplodeInput(data, size)) std::abort();
  return 0;
}
