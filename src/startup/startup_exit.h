// The end of every run: Shutdown after the interpreter returns, and the
// exit handler, which runs exactly once on every path (normal end, fatal
// report, Ctrl-X, a used-up key script).
#pragma once

#include "run/installer.h"

namespace qm {

inline constexpr int kOutOfMemoryShownCode = 2126;
inline constexpr int kOutOfMemoryMessage = 78;

// Releases what the run holds, in the installer's order, and returns the
// ExitCode. The exit handler is run by the caller.
int Shutdown(Installer& installer);

// Prints the closing lines: the out-of-memory notice when the run ended for
// lack of memory (message 78, or "Error Code 2126" without a catalog), the
// exit message, a line break. Runs once; a second call does nothing.
void RunExitHandler(Installer& installer);

}  // namespace qm
