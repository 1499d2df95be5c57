// libFuzzer entry: any byte string is a candidate language module, error
// explanation file and explanation source.
#include <cstdlib>

#include "language_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!qm::fuzz::CheckLanguageInput(data, size)) std::abort();
  return 0;
}
