// A hand test of the window system in a real terminal (or tmux): a framed
// background with top and bottom lines, then a stack of popups with shadows,
// titles, a scroll tag, grey items, teletype text and progress bars, drawn
// through the machine and the ncurses presenter. Each key closes the top
// window; Esc ends at once.
//
//   tui_manual [--mono] [--cga] [--bios]
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "machine/machine.h"
#include "machine/ncurses_presenter.h"
#include "machine/tick_clock.h"
#include "tui/attributes.h"
#include "tui/display_setters.h"
#include "tui/progress_bar.h"
#include "tui/screen.h"
#include "tui/window_stack.h"

namespace {

// The frame and background are drawn before any popup, so they are part of what a window saves
// under itself and puts back on closing. The window calls between two opens act on the newest
// popup, so moving one past the next OpenPopup would draw it on the wrong window.
void Draw(qm::Screen& screen, qm::WindowStack& windows) {
  qm::SetMainBorder(screen, "DOUBLE");
  qm::SetBackgroundCharacter(screen, "B1");
  qm::SetTopLine(screen, "\" Quillmar window check \"");
  qm::SetBottomLine(screen, "\" Any key closes the top window   Esc ends \"");

  std::vector<std::string> progress{".cPROGRESS INDICATOR", "", ""};
  // The 60 blanks set the popup's width: with a margin and a frame cell on each side it takes 64
  // columns, 9 to 72.
  progress[1] = std::string(60, ' ');
  // OpenPopup draws the pending title and forgets it, so a title has to be set again before each
  // open.
  windows.SetPendingTitle(".c Current File/Current Queue");
  windows.OpenPopup(18, 9, progress, screen.Settings().popupAttribute);
  qm::ProgressBar60(screen, 2, 3, 19, 10);
  qm::ProgressBar40(screen, 1, 4, 20, 20);

  std::vector<std::string> menu{"Install everything", "Install the program only", "\xFFInstall the network part",
                                "Leave the installation", "Read the notes"};
  windows.SetPendingTitle(" Choose ");
  windows.OpenPopup(3, 6, menu, qm::AttributeForName("BlackOnLightGray", screen.Settings()).attribute);
  // Lines are numbered from 0, so 1 is the second item; its text is passed again because the row
  // is redrawn from the argument.
  windows.DrawWindowLine(1, "Install the program only",
                         qm::InverseAttribute(qm::AttributeForName("BlackOnLightGray", screen.Settings()).attribute,
                                              screen.Settings().kind));
  windows.DrawWindowTag("  \x19");

  std::vector<std::string> notice{".cThe installation will need", ".c2,450,000 bytes on drive C:", "",
                                  ".lLeft", ".rRight", ".iIndented"};
  windows.SetPendingTitle(".L Notice ");
  windows.OpenPopup(qm::kCentred, qm::kCentred, notice, screen.Settings().attentionAttribute);

  std::vector<std::string> log(4, std::string(30, ' '));
  windows.SetPendingTitle(".R Teletype ");
  windows.OpenPopup(4, 46, log, qm::AttributeForName("YellowOnBlue", screen.Settings()).attribute);
  // Teletype text also uses the margins, so the area is 32 columns by 4 rows. Three paths fill
  // three rows; the last text has 48 characters, so 32 go in the fourth row and the other 16
  // scroll the window up by one.
  windows.WriteWindowText("C:\\PRODUCT\\PROGRAM.EXE\nC:\\PRODUCT\\README.TXT\nC:\\PRODUCT\\SETUP.CFG\n"
                          "a line long enough to wrap and scroll the window");
  screen.ShowCursor(false);
}

}  // namespace

int main(int argc, char** argv) {
  qm::DisplayKind kind;
  bool bios = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mono") == 0) kind.monochrome = true;
    if (std::strcmp(argv[i], "--cga") == 0) kind.cga = true;
    if (std::strcmp(argv[i], "--bios") == 0) bios = true;
  }
  std::string error;
  qm::MachineParts parts;
  parts.presenter = qm::MakeNcursesPresenter(error);
  if (!parts.presenter) {
    std::cerr << "tui_manual: " << error << "\n";
    return 255;
  }
  parts.clock = qm::MakeRealTickClock();
  qm::MachineResult made = qm::Machine::Create(std::move(parts));
  if (!made.machine) {
    std::cerr << "tui_manual: " << made.error << "\n";
    return 255;
  }
  qm::Machine& machine = *made.machine;
  int exitCode = 0;
  // A RunEnd thrown while drawing or waiting skips the rest of the block but still reaches Finish,
  // carrying its own exit code.
  try {
    qm::Screen screen(machine);
    qm::WindowStack windows(screen);
    qm::WindowStartup startup;
    startup.kind = kind;
    screen.InitWindows(startup);
    if (bios) screen.SetDirectVideo(false);
    Draw(screen, windows);
    while (true) {
      machine.Present();
      const std::uint16_t key = machine.ReadKey();
      if (key == qm::key::kEsc) break;
      // With four popups open, the first four keys close them one by one and the fifth ends the
      // loop.
      if (windows.Count() == 0) break;
      windows.ClosePopup();
    }
    screen.RestoreScreenAtExit(false);
    machine.Present();
  } catch (const qm::RunEnd& end) {
    exitCode = end.exitCode;
  }
  machine.Finish(exitCode);
  std::printf("tui_manual: done\n");
  return exitCode;
}
