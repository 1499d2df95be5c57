// RunProgram: starts a child program and answers with one number that tells
// how it ended or why it was not started. DOS programs, batch files and the
// command processor run in the DOS runner (DOSBox); a host executable found
// on a drive runs on the host only when the machine allows host programs,
// otherwise it is refused as DOS refuses a program it cannot load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "exec/dos_runner.h"
#include "machine/machine.h"

namespace qm {

// The result values.
namespace program_result {
inline constexpr std::uint16_t kEndedByBreak = 0x100;   // + the exit code: ended by Ctrl-C
inline constexpr std::uint16_t kSwapFailed = 0x100;     // the swap file was not created or not fully written
inline constexpr std::uint16_t kNotFound = 0x200;
inline constexpr std::uint16_t kStartRefused = 0x300;   // + the DOS error code
inline constexpr std::uint16_t kNoEnvironmentMemory = 0x400;
inline constexpr std::uint16_t kCannotSwap = 0x500;
// A program without a window still running at the time limit, ended as by a
// break; it left no exit code of its own.
inline constexpr std::uint16_t kEndedAtTimeLimit = kEndedByBreak + 0xFF;
}  // namespace program_result

// DOS errors of a refused start.
inline constexpr std::uint16_t kDosErrorBadFormat = 11;  // cannot be loaded: not a DOS program, or no DOS to run it
inline constexpr std::uint16_t kDosErrorAccessDenied = 5;
inline constexpr std::uint16_t kDosErrorGeneralFailure = 31;

struct ProgramCall {
  std::string program;       // as the script names it; empty: the command processor (COMSPEC)
  std::string parameters;    // the command tail
  bool commandProcessor = false;  // the program is the command processor
  bool swap = false;         // "swapout": swap the installer out while it runs
  bool interactive = false;  // the user works in it (ExitToDOS)
};

struct ProgramCallResult {
  std::uint16_t code = program_result::kNotFound;
  std::string console;  // what the program wrote, to be shown on the DOS console
  std::string notice;   // one line for the user when the program could not be run at all
};

class ProgramStarter {
 public:
  explicit ProgramStarter(Machine& machine);
  void SetDosRunner(std::unique_ptr<DosRunner> runner) { dosRunner_ = std::move(runner); }

  ProgramCallResult RunProgram(const ProgramCall& call);

  // The "/e:" size for the command processor: the master environment's size plus 512.
  std::size_t ChildEnvironmentSize() const;

 private:
  ProgramCallResult RunFound(const ProgramCall& call, const std::string& program);
  ProgramCallResult RunOnHost(const std::string& program, const std::string& parameters);
  // program and parameters name the run for the install record.
  ProgramCallResult RunInDos(const DosRun& run, const std::string& program, const std::string& parameters);

  Machine& machine_;
  std::unique_ptr<DosRunner> dosRunner_;
};

}  // namespace qm
