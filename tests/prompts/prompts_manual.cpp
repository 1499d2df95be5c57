// A hand test of the prompts in a real terminal (or tmux), through the
// ncurses presenter: a framed background, a Yes/No question (Ctrl-X asks to
// quit), a scrolling box of 40 lines, a press-a-key box, a message box and
// an error report. Not run by ctest.
//
//   prompts_manual
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "english_module.h"
#include "machine/machine.h"
#include "machine/ncurses_presenter.h"
#include "machine/tick_clock.h"
#include "messages/error_reporter.h"
#include "tui/display_setters.h"
#include "tui/prompts.h"
#include "tui/reporter_windows.h"

// It builds a machine on the real terminal and the real clock, wires screen, windows, prompts and
// error reporter together by hand, and then shows one prompt after another for a person to answer.
// Leaving through Ctrl-X arrives as a RunEnd, which skips the prompts still to come and supplies
// the exit code. The machine is created outside the try block, so it outlives the objects that
// refer to it and can be finished on either way out.
int main() {
  qm::MessageCatalog catalog;
  if (!qm::test_support::LoadEnglish(catalog)) {
    std::cerr << "prompts_manual: cannot read ENGLISH.LRM\n";
    return 255;
  }

  std::string error;
  qm::MachineParts parts;
  parts.presenter = qm::MakeNcursesPresenter(error);
  // A missing presenter is reported here, before parts is moved into the machine.
  if (!parts.presenter) {
    std::cerr << "prompts_manual: " << error << "\n";
    return 255;
  }
  parts.clock = qm::MakeRealTickClock();
  qm::MachineResult made = qm::Machine::Create(std::move(parts));
  if (!made.machine) {
    std::cerr << "prompts_manual: " << made.error << "\n";
    return 255;
  }
  // The machine stays owned by the result object, which therefore has to live until the end of
  // main.
  qm::Machine& machine = *made.machine;
  int exitCode = 0;
  bool yes = false;
  try {
    qm::Screen screen(machine);
    qm::WindowStack windows(screen);
    qm::PromptSettings settings;
    qm::ReporterState run;
    run.uiReady = true;
    qm::KeyReader keys(machine);
    qm::Prompts prompts(screen, windows, catalog, settings, run, keys);
    qm::ErrorReporter reporter(machine, catalog, run);
    reporter.SetWindows(qm::MakeReporterWindows(prompts));
    qm::PromptHooks hooks;
    // The hook holds a reference to the reporter, which itself needs the prompts for its windows;
    // so both are built first and joined afterwards.
    hooks.abortInstallation = [&reporter] { reporter.AbortInstallation(false); };
    prompts.SetHooks(std::move(hooks));
    screen.InitWindows(qm::WindowStartup{});
    qm::SetMainBorder(screen, "DOUBLE");
    qm::SetBackgroundCharacter(screen, "B1");
    qm::SetTopLine(screen, "\" Quillmar prompt check \"");
    qm::SetBottomLine(screen, "\" Y/N answers, Ctrl-X asks to quit, Esc leaves the scrolling box \"");
    screen.ShowCursor(false);

    // A pending title goes to the next window opened, so it is set right before each call that is
    // to show one.
    windows.SetPendingTitle(" Question ");
    yes = prompts.AskYesNo(qm::kCentred, qm::kCentred, "NONE", {".c Install the product now?"});
    std::vector<std::string> lines;
    // 40 lines are more than a screen of 25 rows can hold, so the box has to scroll.
    for (int i = 1; i <= 40; ++i) lines.push_back("Line " + std::to_string(i) + " of the release notes");
    windows.SetPendingTitle(".c Release notes ");
    prompts.ShowScrollingBox(qm::kCentred, qm::kCentred, "NONE", lines, 0);
    prompts.ShowPressKeyBox(qm::kCentred, qm::kCentred, "NONE", {".c Please insert disk 2.", ".c It is labelled Utilities."});
    prompts.ShowMessageBox("Some files were selected but not installed.");
    reporter.ReportError(116, 12);
  } catch (const qm::RunEnd& end) {
    // If the run ends during the question, yes is still false and the summary reports no.
    exitCode = end.exitCode;
  }
  // The machine is finished before the summary is printed, because plain output would disturb the
  // screen while ncurses holds the terminal.
  machine.Finish(exitCode);
  std::printf("prompts_manual: answered %s, exit code %d\n", yes ? "yes" : "no", exitCode);
  return exitCode;
}
