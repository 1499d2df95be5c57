// libFuzzer entry: any byte string stands for a generated script (see
// ScriptFromInput); a run that leaks, leaves its drives or hangs past the
// step limit aborts with what it did.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "interpreter_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string finding;
  if (!qm::fuzz::CheckInterpreterInput(data, size, &finding)) {
    std::fprintf(stderr, "interpreter finding: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
