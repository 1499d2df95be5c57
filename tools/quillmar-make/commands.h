// Subcommand groups of quillmar-make. Each group registers its subcommands on
// the app; a subcommand reports failure by throwing ToolError, whose text is
// printed as one line ("quillmar-make: <text>") before the tool exits with 1.
#pragma once

#include <stdexcept>
#include <string>

namespace CLI {
class App;
}

namespace qm::tool {

struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A command that has said everything itself and only sets the exit code
// (check, whose findings are already printed).
struct CheckFailed {
  int exitCode = 1;
};

void RegisterLibraryCommands(CLI::App& app);  // library_commands.cpp
void RegisterModuleCommands(CLI::App& app);   // module_commands.cpp
void RegisterScriptCommands(CLI::App& app);   // script_commands.cpp

}  // namespace qm::tool
