// Registration of the statements that compute and change single values:
// text lines, Beep, Delay, the counters, the scrambling pair and the
// assignments to built-in values; and the arithmetic the expansion uses.
#pragma once

namespace qm {

class Installer;
class StatementTable;

void RegisterValueStatements(StatementTable& table);

// Gives the installer's text expansion the arithmetic evaluator, whose
// errors are reported on the current line.
void ConnectArithmetic(Installer& installer);

}  // namespace qm
