/*
 * Builds three callbacks for the window system, each of which finishes by throwing RunEnd, so code
 * after a hook call is not reached.
 */
#include "tui/window_hooks.h"

#include "base/run_end.h"
#include "tui/popup_window.h"

namespace qm {

WindowHooks MakeWindowHooks(ErrorReporter& reporter, const MessageCatalog& catalog, ReporterState& state,
                            WindowFailureFlags flags, std::function<int()> reportLine) {
  WindowHooks hooks;
  // The state is captured by reference: the exit code is read when the hook runs, and the state
  // must outlive the hooks.
  hooks.outOfMemory = [&state, flags] {
    if (flags.outOfMemory != nullptr) *flags.outOfMemory = true;
    throw RunEnd{state.exitCode};
  };
  hooks.windowOverflow = [&state, flags] {
    if (flags.windowOverflow != nullptr) *flags.windowOverflow = true;
    throw RunEnd{state.exitCode};
  };
  hooks.unableToSetUpWindow = [&reporter, &catalog, &state, reportLine = std::move(reportLine)] {
    reporter.QueryContinue(catalog.GetMessage(kUnableToSetUpWindowMessage), reportLine ? reportLine() : 0);
    throw RunEnd{state.exitCode};
  };
  return hooks;
}

}  // namespace qm
