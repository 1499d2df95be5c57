// The critical-error handler and the Ctrl-Break switch as parts of a run:
// start-up installs them, the window system prepares the box, the drive
// probes switch to quiet mode, the exit handler puts the break keys back.
#pragma once

#include <memory>

#include "startup/critical_error.h"
#include "startup/critical_error_break.h"

namespace qm {

class Installer;

// What a run keeps of both; owned by the Installer.
class CriticalErrorState {
 public:
  explicit CriticalErrorState(Machine& machine) : machine_(machine) {}
  ~CriticalErrorState();
  CriticalErrorState(const CriticalErrorState&) = delete;
  CriticalErrorState& operator=(const CriticalErrorState&) = delete;

  CriticalErrorHandler* Handler() { return handler_.get(); }
  BreakVector& Breaks() { return breaks_; }

 private:
  friend void InstallCriticalErrorHandler(Installer& installer);
  Machine& machine_;
  std::unique_ptr<CriticalErrorHandler> handler_;
  bool hookSet_ = false;
  CriticalErrorHook previousHook_;
  BreakVector breaks_;
};

// Points the file services' critical-error hook at the run's handler. Esc in
// the box leaves the screen blank and ends the run with its ExitCode; the
// exit handler then neither puts the old screen back nor prints the exit
// message (the run was abandoned), but still removes temporary files, and
// the terminal is given back as on every end.
void InstallCriticalErrorHandler(Installer& installer);
// Ctrl-C and Ctrl-Break (SIGINT, SIGQUIT) stop nothing from now on; the exit
// handler puts them back through RestoreBreakVector.
void InstallBreakHandlers(Installer& installer);
void RestoreBreakVector(Installer& installer);
// Quiet (answer ignore) or interactive (ask); nothing without a handler.
void SetCriticalErrorMode(Installer& installer, CriticalErrorMode mode);
// The box's texts from the language module and its place, once the window
// system starts.
void PrepareCriticalErrorBox(Installer& installer);
// The run's handler, nullptr when none is installed.
CriticalErrorHandler* RunCriticalErrorHandler(Installer& installer);

}  // namespace qm
