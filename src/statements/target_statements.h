// DetermineInstallationDrive, DetermineInstallationDirectory and
// DirectoryInquiry.
#pragma once

#include "script/statement_table.h"

namespace qm {

class Installer;

// Both question statements report an argument error on the script line and return without asking;
// the drive question takes no proposed directory.
void DetermineInstallationDriveStatement(Installer& installer);
void DetermineInstallationDirectoryStatement(Installer& installer);
void DirectoryInquiryStatement(Installer& installer);

void RegisterTargetStatements(StatementTable& table);

}  // namespace qm
