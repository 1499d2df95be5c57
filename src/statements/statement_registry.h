// The one place every statement family is installed in the dispatch table.
// Statements of subsystems still to come have no handler: reaching one is
// reported as not available yet.
#pragma once

#include "script/statement_table.h"

namespace qm {

void RegisterStatements(StatementTable& table);

}  // namespace qm
