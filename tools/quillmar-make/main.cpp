#include <CLI/CLI.hpp>

#include <cstdio>

#include "commands.h"

int main(int argc, char** argv) {
  CLI::App app{"quillmar-make: build, inspect and check Quillmar product files"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "quillmar-make " QUILLMAR_VERSION);
  qm::tool::RegisterLibraryCommands(app);
  qm::tool::RegisterModuleCommands(app);
  qm::tool::RegisterScriptCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const qm::tool::ToolError& e) {
    std::fprintf(stderr, "quillmar-make: %s\n", e.what());
    return 1;
  }
  return 0;
}
