// The plain copies: the CopyFiles block, which copies the files its pattern
// lines name from one directory to another, and CopyTree, which copies a
// whole directory tree.
#pragma once

#include "script/statement_table.h"

namespace qm {

class Installer;

void CopyFilesStatement(Installer& installer);
void CopyTreeStatement(Installer& installer);

void RegisterCopyFilesStatements(StatementTable& table);

}  // namespace qm
