// libFuzzer entry: any byte string is a candidate library (volume files
// joined by the separator).
#include <cstdlib>

#include "library_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!qm::fuzz::CheckLibraryInput(data, size)) std::abort();
  return 0;
}
