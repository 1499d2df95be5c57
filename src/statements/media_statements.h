// The statements that ask for disks: VerifyCorrectMedia (the right disk in a
// drive, by label, file and name) and InstallSeries (another library set).
#pragma once

#include "script/statement_table.h"

namespace qm {

class Installer;

void VerifyCorrectMediaStatement(Installer& installer);
void InstallSeriesStatement(Installer& installer);

void RegisterMediaStatements(StatementTable& table);

}  // namespace qm
