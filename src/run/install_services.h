// The install layer as the run uses it: a context made from the Installer
// for the statement being executed, the library loaded on demand, and the
// figures the system values and logical tests read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "install/copy_engine.h"
#include "install/install_context.h"
#include "install/target_choice.h"

namespace qm {

class Installer;

InstallContext MakeInstallContext(Installer& installer);

// The scratch directory's provider for the library's swap file.
std::function<std::optional<std::string>()> SwapDirectoryProvider(Installer& installer, InstallContext& context);

// LocateLibrary and LoadLibrary at interpreter start: a library that is
// found is loaded, its queue empty.
void LoadLibraryAtStart(Installer& installer);
// LoadLibrary for a statement that needs the members; false when there is
// no library or its load reported an error the reporter returned from.
bool EnsureLibrary(Installer& installer, InstallContext& context);

CopyHooks MakeCopyHooks(Installer& installer);

// The drive and directory questions of this run.
TargetQuestions MakeTargetQuestions(Installer& installer, InstallContext& context);

// QUESIZE follows the queue.
void NoteQueueSize(Installer& installer, std::int64_t size);

}  // namespace qm
