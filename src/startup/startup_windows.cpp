/*
 * Brings the screen into use and asks the one start-up question that needs a window, with the
 * Installer as the state shared by every step. Starting the windows reads the parsed command line,
 * the machine's facts and the compiled script's flags, so those must be filled in first. The drive
 * question writes its answer both to the forced drive and to the survey's drive map. It also marks
 * the screen as taken over itself, whatever the window start found.
 */
#include "startup/startup_windows.h"

#include <string>
#include <vector>

#include "run/installer.h"
#include "startup/critical_error_run.h"
#include "startup/startup_run.h"
#include "tui/popup_window.h"
#include "tui/window_hooks.h"

namespace qm {

void HideCursorAtStart(Installer& installer) { installer.ui.screen.ShowCursor(false); }

void StartWindowSystem(Installer& installer) {
  Screen& screen = installer.ui.screen;
  if (installer.commandLine.compatibleVideo) {
    screen.LockDirectVideoOff();
  } else {
    screen.SetDirectVideo(installer.directVideo);
  }
  // The lambdas here and below hold a reference to the installer, so it must outlive the screen's
  // use of them.
  screen.SetHooks(MakeWindowHooks(installer.reporter, installer.catalog, installer.run,
                                  {&installer.exitState.outOfMemory, &installer.exitState.windowOverflow},
                                  [&installer] { return installer.ReportLine(); }));
  WindowStartup startup;
  startup.kind = DisplayKindFromFacts(installer.machine.Facts(), installer.commandLine.monochrome);
  startup.delayScreenDraw = installer.compileState.flags.delayScreenDraw;
  startup.prepareCriticalErrorBox = [&installer] { PrepareCriticalErrorBox(installer); };
  startup.uiReady = [&installer] { installer.run.uiReady = true; };
  screen.InitWindows(startup);
  if (screen.ScreenDrawn()) installer.exitState.screenTakenOver = true;
  installer.machine.Present();
}

void AskForcedDriveKind(Installer& installer) {
  ForcedDrive& forced = installer.forcedDrive;
  TextUserInterface& ui = installer.ui;
  installer.exitState.screenTakenOver = true;
  ui.screen.NoteScreenDrawn();
  std::vector<std::string> lines =
      installer.catalog.GetMessageLines(kRemovableDriveQuestion, installer.MessageLineWidth(), {std::string(1, forced.letter)});
  DisplaySettings& settings = ui.screen.Settings();
  const std::uint16_t popupAttribute = settings.popupAttribute;
  settings.popupAttribute = settings.attentionAttribute;
  // The destructor puts the popup colour back even when AskYesNo throws, so later popups do not
  // keep the attention colour.
  struct AttributeBack {
    DisplaySettings& settings;
    std::uint16_t attribute;
    ~AttributeBack() { settings.popupAttribute = attribute; }
  } back{settings, popupAttribute};
  forced.removable = ui.prompts.AskYesNo(kCentred, kCentred, "NONE", std::move(lines));
  forced.asked = true;
  installer.survey.drives.SetRow(
      forced.letter, DriveRow{DriveClass::kPresent, forced.removable ? DriveType::kFloppyOrRemovable : DriveType::kFixedDrive});
}

}  // namespace qm
