// The installer's start-up: reads the installer words (the command line the
// installer sees), finds the product, surveys the machine, reads and compiles
// the script and runs it. Returns the process exit code; a run that ends early
// throws RunEnd, which the entry catches.
#pragma once

#include <string>
#include <vector>

#include "machine/machine.h"

namespace qm {

int RunStartup(Machine& machine, const std::vector<std::string>& installerWords);

}  // namespace qm
