// The statements of the messages subsystem: ForceError and Speak; and the
// catalog's letters handed to the variable store.
#pragma once

#include "script/statement_table.h"

namespace qm {

class Installer;

void ForceErrorStatement(Installer& installer);
void SpeakStatement(Installer& installer);

void RegisterMessageStatements(StatementTable& table);

// The catalog's Yes and No letters, and the country's upper-casing, as the
// variable store uses them.
void ShareLettersWithValues(Installer& installer);

}  // namespace qm
