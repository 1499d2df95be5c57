#include "startup/startup.h"

#include <cstdio>

namespace qm {

int RunStartup(Machine& /*machine*/, const std::vector<std::string>& /*installerWords*/) {
  std::fputs("quillmar: the installer start-up is not built yet\n", stderr);
  return 255;
}

}  // namespace qm
