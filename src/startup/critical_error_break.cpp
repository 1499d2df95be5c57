/*
 * Sets SIGINT and SIGQUIT to ignored as a pair and later puts the saved dispositions back once.
 */
#include "startup/critical_error_break.h"

namespace qm {

bool BreakVector::Install() {
  if (installed_) return false;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGINT, &ignore, &previousInterrupt_) != 0) return false;
  // If this second swap fails, the first is undone, so a refusal changes neither key.
  if (::sigaction(SIGQUIT, &ignore, &previousQuit_) != 0) {
    ::sigaction(SIGINT, &previousInterrupt_, nullptr);
    return false;
  }
  installed_ = true;
  return true;
}

void BreakVector::Restore() {
  if (!installed_) return;
  installed_ = false;
  ::sigaction(SIGQUIT, &previousQuit_, nullptr);
  ::sigaction(SIGINT, &previousInterrupt_, nullptr);
}

}  // namespace qm
