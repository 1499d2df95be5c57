// The installer's run from the command line to the exit code: the start-up
// in its fixed order (command line, ProgramFile, slots, survey, upper-casing,
// module and script, compiling, the user interface, the interpreter), then
// Shutdown; the exit handler runs once on every path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "run/installer.h"

namespace qm {

// The version line's text.
inline constexpr const char* kInstallerVersion = "4.08d";
inline constexpr int kHelpMessage = 209;
inline constexpr int kInvalidDriveMessage = 15;
inline constexpr int kRemovableDriveQuestion = 56;
inline constexpr int kVersionExitCode = 255;

struct StartupOptions {
  // The installer's own executable on the host; when it carries the trailer
  // it is the ProgramFile. Nothing: only -DP and the directory search.
  std::optional<std::filesystem::path> ownExecutable;
  // The ScrambleKey setting's raw value (nullptr: the default key).
  const char* scrambleKeySetting = nullptr;
  // The host asks for no colour (NO_COLOR set to any value): the run is
  // monochrome as with -M.
  bool noColour = false;
  // The English module and listerrs.idx installed beside the installer
  // (share/quillmar), for products that carry none of their own.
  std::vector<std::uint8_t> installedModule;
  std::vector<std::uint8_t> installedErrorIndex;
  // Called with the installer once it is set up and before the start-up
  // runs (tests register handlers or hooks here).
  std::function<void(Installer&)> prepare;
};

// The start-up options of a run on the host: /proc/self/exe and the
// environment's ScrambleKey.
StartupOptions HostStartupOptions();

// The whole run; returns the process exit code. RunEnd thrown anywhere
// inside ends the run with its code.
int RunInstaller(Machine& machine, const std::vector<std::string>& installerWords, const StartupOptions& options);

// The start-up trace lines (-DG1), each printed with a line break after it.
namespace startup_trace {
inline constexpr const char* kParsing = "\nParsing command line arguments";
inline constexpr const char* kCriticalError = "Installing critical error handler";
inline constexpr const char* kControlBreak = "Installing control-Break handler";
inline constexpr const char* kHardware = "Getting hardware configuration";
inline constexpr const char* kCaseHandler = "Initializing multilingual case handler";
inline constexpr const char* kCursorOff = "Setting cursor off";
inline constexpr const char* kReading = "Reading script";
inline constexpr const char* kCompiling = "\nCompiling script";
inline constexpr const char* kWindows = "Initializing windowing routines";
inline constexpr const char* kInterpreter = "Calling script interpreter";
}  // namespace startup_trace

}  // namespace qm
