// The interpreter's hook before each statement: the statement log of -DG2,
// the free memory display of -DG3 and the trace view of SetTraceMode.
#pragma once

#include "script/script_line.h"

namespace qm {

class Installer;

// Before a statement runs: "%i. %s\r\n" appended to the statement log of
// -DG2, and the free DOS memory as "%6ld" at the top left corner for -DG3.
void TraceStatement(Installer& installer, const ScriptLine& statement);

}  // namespace qm
