/*
 * Keeps the critical-error handler and the ignored break keys in one CriticalErrorState, which
 * whichever install function runs first creates. InstallCriticalErrorHandler builds the handler
 * and points the file services' hook and the survey's quiet switch at it. The mode and box
 * functions reach it through RunCriticalErrorHandler and do nothing before that.
 * InstallBreakHandlers also chains an exit step that gives the signals back.
 */
#include "startup/critical_error_run.h"

#include "base/run_end.h"
#include "run/installer.h"

namespace qm {
namespace {

CriticalErrorState& StateOf(Installer& installer) {
  if (!installer.criticalErrors) installer.criticalErrors = std::make_shared<CriticalErrorState>(installer.machine);
  return *installer.criticalErrors;
}

}  // namespace

CriticalErrorState::~CriticalErrorState() {
  // hookSet_ tells a replaced hook, which may itself be empty, from one never replaced; without it
  // a state that only holds break keys would overwrite the machine's hook.
  if (hookSet_) machine_.Files().SetCriticalErrorHook(std::move(previousHook_));
}

void InstallCriticalErrorHandler(Installer& installer) {
  CriticalErrorState& state = StateOf(installer);
  // A second call must stop here: it would save our own hook as previousHook_ and lose the one
  // found at first.
  if (state.handler_) return;
  CriticalErrorContext context;
  context.displaySettings = [&installer]() -> const DisplaySettings& { return installer.ui.screen.Settings(); };
  context.betaTestMode = [&installer] { return installer.runSettings.betaTestMode; };
  context.terminate = [&installer] {
    installer.exitState.restoreScreen = nullptr;  // the blank screen stays
    installer.exitState.exitMessage.clear();
    // RunHostProgram turns a RunEnd that reaches it into the process exit code.
    throw RunEnd{installer.run.exitCode};
  };
  state.handler_ = std::make_unique<CriticalErrorHandler>(installer.machine, std::move(context));
  const VideoMemory& video = installer.machine.Video();
  state.handler_->SetStartCursorShape(video.cursorStartLine, video.cursorEndLine);
  // The hook may outlive the run (it lives in the machine): it asks nothing then.
  std::weak_ptr<CriticalErrorState> weak = installer.criticalErrors;
  state.previousHook_ = installer.machine.Files().SetCriticalErrorHook([weak](const CriticalError& error) {
    // The locked pointer keeps the state, and so the handler, alive while HandleHook runs.
    std::shared_ptr<CriticalErrorState> alive = weak.lock();
    if (!alive || alive->Handler() == nullptr) return CriticalAction::kFail;
    return alive->Handler()->HandleHook(error);
  });
  state.hookSet_ = true;
  // The survey's drive probes switch this handler to quiet mode and back.
  installer.surveyPort.SetQuietModeSwitch([weak](bool quiet) {
    std::shared_ptr<CriticalErrorState> alive = weak.lock();
    if (!alive || alive->Handler() == nullptr) return;
    alive->Handler()->SetMode(quiet ? CriticalErrorMode::kQuiet : CriticalErrorMode::kInteractive);
  });
}

void InstallBreakHandlers(Installer& installer) {
  CriticalErrorState& state = StateOf(installer);
  // When the system refuses, installed_ stays false and the later Restore changes nothing.
  state.Breaks().Install();
  // Whatever was to run at this exit step before still runs, after ours.
  installer.exitState.restoreControlBreak = [&installer, before = std::move(installer.exitState.restoreControlBreak)] {
    RestoreBreakVector(installer);
    if (before) before();
  };
}

void RestoreBreakVector(Installer& installer) {
  if (installer.criticalErrors) installer.criticalErrors->Breaks().Restore();
}

void SetCriticalErrorMode(Installer& installer, CriticalErrorMode mode) {
  if (CriticalErrorHandler* handler = RunCriticalErrorHandler(installer)) handler->SetMode(mode);
}

void PrepareCriticalErrorBox(Installer& installer) {
  if (CriticalErrorHandler* handler = RunCriticalErrorHandler(installer)) {
    handler->SetBox(MakeCriticalErrorBox(installer.catalog, installer.ui.screen.Settings().popupBorder));
  }
}

CriticalErrorHandler* RunCriticalErrorHandler(Installer& installer) {
  return installer.criticalErrors ? installer.criticalErrors->Handler() : nullptr;
}

}  // namespace qm
