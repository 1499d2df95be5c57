// DOSCommand, OSCommand, Run, ExitToDOS, ExitToOS and Reboot: running DOS
// commands and programs with the screen prepared for them and put back
// afterwards, the user's prompt, and the end of the run in place of a restart.
#pragma once

#include <cstdint>

#include "script/statement_table.h"

namespace qm {

class Installer;

inline constexpr int kPressKeyToReturn = 135;
inline constexpr int kExitToDosPrompt = 207;
inline constexpr int kOneMomentMessage = 58;
inline constexpr int kRebootNotAvailable = 134;  // under OS/2
inline constexpr int kRebootWithoutArgument = 163;
inline constexpr int kRebootBadArgument = 116;
// The screen attribute for a child without an attribute word.
inline constexpr std::uint16_t kChildScreenAttribute = 0x0700;

// RunProgram's result as DOSEXITCODE and DOSERRORCODE: below 100h the exit
// code; else 128 for 100h, 129 for 200h, 130 for 400h, 131 for 500h and the
// low byte otherwise.
struct ProgramCodes {
  std::uint8_t exitCode = 0;
  std::int16_t errorCode = 0;
};
ProgramCodes CodesForResult(std::uint16_t result);

void DosCommandStatement(Installer& installer);
void RunStatement(Installer& installer);
void ExitToDosStatement(Installer& installer);
void RebootStatement(Installer& installer);

void RegisterProgramStatements(StatementTable& table);

}  // namespace qm
