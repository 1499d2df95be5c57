// The assignment statements whose target is a built-in value:
// "[QUILLMARExitCode] := 3", "[InstallFromDrive] := D" ... Argument 1 is
// ":=", the value is argument 2 to the end of the line, expanded here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/statement_table.h"

namespace qm {

class Installer;

inline constexpr std::size_t kBuiltInPathLimit = 79;
inline constexpr std::size_t kCommandLineSlotLimit = 254;

// What a value assigned to [InstallationDirectory] becomes, or nothing when
// it is no acceptable directory (error 87): cut to 79 characters, runs of
// backslashes reduced to one; empty, a drive root, a full path, or a path
// that is full once "A:\" is put in front, pass.
std::optional<std::string> InstallationDirectoryValue(std::string_view expanded);

void AdditionalSpaceRequiredStatement(Installer& installer);
void BootDriveStatement(Installer& installer);
// [COMMANDLINE0] to [COMMANDLINE9]: the slot is the digit of the keyword.
void CommandLineSlotStatement(Installer& installer);
void InstallationDirectoryStatement(Installer& installer);
void ExitCodeStatement(Installer& installer);
void InstallFromDirectoryStatement(Installer& installer);
void InstallFromDriveStatement(Installer& installer);
void WindowsDirectoryStatement(Installer& installer);

void RegisterBuiltInAssignmentStatements(StatementTable& table);

}  // namespace qm
