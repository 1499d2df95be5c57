// The statement handlers this build has, registered in the dispatch table,
// and the trace hook's statement log (-DG2) and memory display (-DG3).
#pragma once

#include "run/installer.h"

namespace qm {

inline constexpr std::int16_t kOpForceError = 76;
inline constexpr std::int16_t kOpSpeak = 177;
inline constexpr std::int16_t kOpDefineDrive = 25;

// Fills the dispatch table with every handler that is built. Statements of
// subsystems still to come have none: reaching one is reported as not
// available yet.
void RegisterBuiltHandlers(StatementTable& table);

void ForceErrorStatement(Installer& installer);
// DefineDrive letter [words]: one row of the drive map corrected.
void DefineDriveStatement(Installer& installer);
// A DefineVariables block reached at run time: the level's declarations,
// then the statement after the block.
void DefineVariablesStatement(Installer& installer);
// "name := value" to a user variable, and the ":=" of the statements that
// have no action of their own.
void AssignmentStatement(Installer& installer);
void SpeakStatement(Installer& installer);

// The catalog's Yes and No letters, and the country's upper-casing, as the
// variable store uses them.
void ShareLettersWithValues(Installer& installer);

// Before a statement runs: "%i. %s\r\n" appended to the statement log of
// -DG2, and the free DOS memory as "%6ld" at the top left corner for -DG3.
void TraceStatement(Installer& installer, const ScriptLine& statement);

}  // namespace qm
