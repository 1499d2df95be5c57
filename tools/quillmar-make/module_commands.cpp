#include <CLI/CLI.hpp>

#include "commands.h"

namespace qm::tool {

void RegisterModuleCommands(CLI::App&) {}

}  // namespace qm::tool
