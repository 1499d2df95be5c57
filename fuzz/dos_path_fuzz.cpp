// libFuzzer entry: any byte string is up to four DOS path texts; a path that
// leads out of its drive aborts with what it reached.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos_path_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string finding;
  if (!qm::fuzz::CheckDosPathInput(data, size, &finding)) {
    std::fprintf(stderr, "confinement finding: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
