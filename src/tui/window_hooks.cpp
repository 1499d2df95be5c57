#include "tui/window_hooks.h"

#include "base/run_end.h"
#include "tui/popup_window.h"

namespace qm {

WindowHooks MakeWindowHooks(ErrorReporter& reporter, const MessageCatalog& catalog, ReporterState& state,
                            WindowFailureFlags flags) {
  WindowHooks hooks;
  hooks.outOfMemory = [&state, flags] {
    if (flags.outOfMemory != nullptr) *flags.outOfMemory = true;
    throw RunEnd{state.exitCode};
  };
  hooks.windowOverflow = [&state, flags] {
    if (flags.windowOverflow != nullptr) *flags.windowOverflow = true;
    throw RunEnd{state.exitCode};
  };
  hooks.unableToSetUpWindow = [&reporter, &catalog, &state] {
    reporter.QueryContinue(catalog.GetMessage(kUnableToSetUpWindowMessage), state.currentLine + 1);
    throw RunEnd{state.exitCode};
  };
  return hooks;
}

}  // namespace qm
