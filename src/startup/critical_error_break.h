// Ctrl-C and Ctrl-Break never interrupt the installer. On the host the
// terminal's interrupt key (SIGINT) and its quit key (SIGQUIT) are ignored
// for the whole run: a run stopped half-way would leave half-copied files
// and half-edited start-up files behind. Once the full-screen presenter
// holds the terminal, Ctrl-C arrives as a key instead. SIGTERM and SIGHUP
// are left alone, so the presenter still gives the terminal back on them.
//
// Signal dispositions belong to the process; BreakVector keeps what was in
// force before, so that each run puts back exactly what it found.
#pragma once

#include <csignal>

namespace qm {

class BreakVector {
 public:
  BreakVector() = default;
  BreakVector(const BreakVector&) = delete;
  BreakVector& operator=(const BreakVector&) = delete;
  ~BreakVector() { Restore(); }

  // Ignores SIGINT and SIGQUIT, keeping their dispositions; false when
  // already installed or the system refused.
  bool Install();
  // Puts the kept dispositions back; nothing when not installed.
  void Restore();
  bool Installed() const { return installed_; }

 private:
  bool installed_ = false;
  struct sigaction previousInterrupt_ {};
  struct sigaction previousQuit_ {};
};

}  // namespace qm
