#include <CLI/CLI.hpp>

#include "commands.h"

namespace qm::tool {

void RegisterLibraryCommands(CLI::App&) {}

}  // namespace qm::tool
