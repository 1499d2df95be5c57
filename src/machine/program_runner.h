// Running a program found at a DOS path. DOS programs cannot run natively, so
// the machine hands every run to a ProgramRunner: the host runner starts host
// executables and scripts directly, with the command tail split into argument
// words (never through a shell, so no argument can change what runs) and the
// working directory mapped from the current DOS directory. Other runners (an
// emulator for DOS programs) fit behind the same interface.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct ProgramRequest {
  std::string dosProgram;                   // canonical DOS path, "C:\TOOLS\SETUP.EXE"
  std::filesystem::path hostProgram;        // the host file it resolved to, inside its drive
  std::string commandTail;                  // as the installer passed it (code page 437)
  std::vector<std::string> arguments;       // the tail split into words
  std::string dosWorkingDirectory;          // "C:\TOOLS"
  std::filesystem::path hostWorkingDirectory;
};

enum class ProgramOutcome {
  kExited,       // ran and ended; exitCode holds its code (0-255)
  kInterrupted,  // ended by a signal (Ctrl-C and the like); exitCode holds the signal number
  kNotFound,     // no such program (or its drive or directory is missing)
  kCannotRun,    // the file is there but this runner cannot run it (a DOS program on the host)
  kStartFailed,  // the host refused to start it; dosError tells why
};

struct ProgramResult {
  ProgramOutcome outcome = ProgramOutcome::kNotFound;
  int exitCode = 0;
  int dosError = 0;  // the DOS error code of a failed start (2 not found, 5 access denied, 8 no memory, 11 bad format)
};

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  virtual ProgramResult Run(const ProgramRequest& request) = 0;
};

// Starts host executables (owner-executable regular files: binaries and "#!"
// scripts) and waits for them. The child inherits the host environment and the
// terminal.
class HostProgramRunner : public ProgramRunner {
 public:
  ProgramResult Run(const ProgramRequest& request) override;
};

// The words of a DOS command tail: separated by blanks and tabs; a double
// quoted part belongs to one word and loses its quotes ("a b"c is the word a bc).
std::vector<std::string> SplitCommandTail(std::string_view tail);

}  // namespace qm
