// The window system's ways of ending the run, wired to the error reporter:
// out of memory and the 26th window set their flag for the exit path (which
// prints message 78) and end the run with the ExitCode; a window that does
// not fit asks message 152 through QueryContinue and then ends the run.
#pragma once

#include <functional>

#include "messages/error_reporter.h"
#include "messages/message_catalog.h"
#include "tui/screen.h"

namespace qm {

struct WindowFailureFlags {
  bool* outOfMemory = nullptr;     // the exit state's flags; null: not kept
  bool* windowOverflow = nullptr;
};

// reportLine: the 1-based script line of the statement being executed.
WindowHooks MakeWindowHooks(ErrorReporter& reporter, const MessageCatalog& catalog, ReporterState& state,
                            WindowFailureFlags flags, std::function<int()> reportLine);

}  // namespace qm
