// The questions a copy asks while it writes: whether a key the user typed
// stops it, and whether the installation goes on after a full disk. The copy
// engine and the plain copies ask them alike.
#pragma once

#include "install/install_context.h"

namespace qm {

// A key waiting while exit is allowed is read: Ctrl-X leads to the exit
// confirmation (and copying goes on when it is declined); any other key asks
// ".c Do you wish to stop installing?". True when the answer was yes.
bool AskStopOnKey(InstallContext& context);

// "Error on drive %1.  Disk is full." with "Continue installing?"; returns
// on yes, no ends the installation.
void AskGoOnAfterFullDisk(InstallContext& context, char drive);

}  // namespace qm
