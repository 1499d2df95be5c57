// Running one DOS command line on the machine. The installer runs every DOS
// program and the command processor through a DosRunner: DOSBox
// (dosbox_runner.h) on a real run, something else in a test.
#pragma once

#include <optional>
#include <string>

#include "machine/machine.h"

namespace qm {

struct DosRun {
  // The command line the emulated command processor is given, e.g.
  // "C:\TOOLS\SETUP.EXE /Q" or "Z:\COMMAND.COM /e:1536 /c DIR".
  std::string commandLine;
  // Or a batch file: its text, run with the parameters.
  std::optional<std::string> batchText;
  std::string parameters;
  // The user works in the program (an interactive prompt): it needs a window.
  bool interactive = false;
};

enum class DosRunEnd {
  kExited,       // exitCode holds the code (0 to 255)
  kTimeLimit,    // ended at the time limit: it waited for keys nobody could give
  kNoEmulator,   // DOSBox is not installed
  kFailed,       // the emulator could not be started or left no exit code
  kUnsafeDrive,  // a drive holds a link leading outside its folder: not handed to the emulator
};

struct DosRunOutcome {
  DosRunEnd end = DosRunEnd::kFailed;
  int exitCode = 0;
  std::string console;  // what the program wrote to standard output (runs without a window)
  std::string detail;   // kUnsafeDrive: the drive, "C:"
};

class DosRunner {
 public:
  virtual ~DosRunner() = default;
  virtual DosRunOutcome Run(Machine& machine, const DosRun& run) = 0;
};

}  // namespace qm
