// The statements of the variable store and the drive map: user
// assignments, DefineVariables blocks reached at run time, DefineDrive.
#pragma once

#include "script/statement_table.h"

namespace qm {

class Installer;

// "name := value" to a user variable, and the ":=" of the statements that
// have no action of their own.
void AssignmentStatement(Installer& installer);
// A DefineVariables block reached at run time: the level's declarations,
// then the statement after the block.
void DefineVariablesStatement(Installer& installer);
// DefineDrive letter [words]: one row of the drive map corrected.
void DefineDriveStatement(Installer& installer);

void RegisterVariableStatements(StatementTable& table);

}  // namespace qm
