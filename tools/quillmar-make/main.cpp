/*
 * Sets up the command line, lets the three Register functions add their commands, and turns the
 * outcome of parsing into an exit code. Errors thrown while app.parse runs end in the handlers
 * below it.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "usage_errors.h"

int main(int argc, char** argv) {
  // The name in usage lines and messages is the tool's, not the path it was
  // started by.
  CLI::App app{"quillmar-make: build, inspect and check Quillmar product files", "quillmar-make"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "quillmar-make " QUILLMAR_VERSION "\nbuild: " QUILLMAR_BUILD_TYPE
                                    "; floppy images (--images) through mtools");
  qm::tool::RegisterLibraryCommands(app);
  qm::tool::RegisterModuleCommands(app);
  qm::tool::RegisterScriptCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Help and version requests derive from CLI::ParseError, so they must be caught before it, or
    // they would be reported as usage errors.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    const qm::tool::UsageError usage = qm::tool::DescribeUsageError(app, e, words);
    std::fprintf(stderr, "quillmar-make: %s\nTry '%s'.\n", usage.message.c_str(), usage.helpCommand.c_str());
    return qm::tool::kUsageExitCode;
  } catch (const qm::tool::CheckFailed& e) {
    // Ends without a message of its own; the exception brings just the exit code.
    return e.exitCode;
  } catch (const qm::tool::ToolError& e) {
    std::fprintf(stderr, "quillmar-make: %s\n", e.what());
    return 1;
  }
  return 0;
}
