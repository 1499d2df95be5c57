// The Dialog ... EndDialog statement: the simple form (the block's lines
// shown for a time, until a key, in a scrolling box, or with an input box
// for one variable) and the form with Multiple.
#pragma once

#include "script/statement_table.h"

namespace qm {

class Installer;

// Error codes of the Dialog statement.
namespace dialog_error {
inline constexpr int kFieldTooLong = 9;         // the simple form's length above 76
inline constexpr int kBadSize = 13;             // a malformed MaxXY or position
inline constexpr int kBadWord = 116;            // an unknown form option or control word
inline constexpr int kTooManyTextLines = 209;   // a form with more than 25 text lines
inline constexpr int kHeaderWithoutQuote = 220; // UseHeader without its quoted title
inline constexpr int kSynchronizeMix = 245;     // SynchronizeInputs with Directory fields and other fields
inline constexpr int kUnknownVariable = 99;     // a control naming no variable
}  // namespace dialog_error

void DialogStatement(Installer& installer);

void RegisterDialogStatements(StatementTable& table);

}  // namespace qm
