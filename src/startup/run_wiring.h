// The one place a run's subsystems are connected to each other: the hooks
// the lower layers offer (reporter, catalog, interpreter, values, prompts)
// are set to the run's own objects, and every statement family is installed
// in the dispatch table. The installer's start-up calls it once; tests that
// build a run in memory call it too, so they run what users run.
#pragma once

namespace qm {

class Installer;

void WireSubsystems(Installer& installer);

}  // namespace qm
