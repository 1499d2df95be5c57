// The statements that change one variable in place: IncrementNumber,
// DecrementNumber, IncrementString, DecrementString, and the scrambling pair
// EncryptString and DecryptString. Each names its variable in argument 1,
// unexpanded.
#pragma once

#include "script/statement_table.h"

namespace qm {

class Installer;

namespace counter_error {
inline constexpr int kWrongKind = 99;          // not a variable of the kind the statement needs
inline constexpr int kMissingVariable = 163;
}  // namespace counter_error

void IncrementNumberStatement(Installer& installer);
void DecrementNumberStatement(Installer& installer);
// The last character of a String variable one code up or down; on
// "[CommandLineN]" the first character of that command-line slot.
void IncrementStringStatement(Installer& installer);
void DecrementStringStatement(Installer& installer);
// Both upper-case the String variable's value and combine every character
// with the ScrambleKey, so one undoes the other.
void EncryptStringStatement(Installer& installer);
void DecryptStringStatement(Installer& installer);

void RegisterCounterStatements(StatementTable& table);

}  // namespace qm
