#include <CLI/CLI.hpp>

#include "commands.h"

namespace qm::tool {

void RegisterScriptCommands(CLI::App&) {}

}  // namespace qm::tool
