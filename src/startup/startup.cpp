/*
 * Starts an installer run with the options that the host itself supplies.
 */
#include "startup/startup.h"

#include "startup/startup_run.h"

namespace qm {

int RunStartup(Machine& machine, const std::vector<std::string>& installerWords) {
  return RunInstaller(machine, installerWords, HostStartupOptions());
}

}  // namespace qm
