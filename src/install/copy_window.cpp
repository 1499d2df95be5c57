/*
 * Draws a copy run's progress in up to two popups, one for bars and one for file names. Open
 * creates them as the options ask, ShowFile and the bar methods update them, and Close takes down
 * as many as were opened. The options are tested in each drawing method, so callers need not check
 * them, and a quiet run draws nothing. Positions shift by a row or column depending on whether
 * popups have frames.
 */
#include "install/copy_window.h"

#include <string>
#include <vector>

#include "tui/attributes.h"
#include "tui/progress_bar.h"

namespace qm {
namespace {

constexpr int kListWidth = 69;
constexpr int kBarRow = 19;        // 0-based screen rows and columns
constexpr int kBarColumn = 11;
constexpr int kQueueBarRow = 20;
constexpr int kNarrowBarRow = 9;
constexpr int kNarrowQueueColumn = 20;

std::vector<std::string> BlankLines(int count, int width) { return std::vector<std::string>(static_cast<std::size_t>(count), std::string(static_cast<std::size_t>(width), ' ')); }

}  // namespace

void CopyWindow::Open() {
  if (Has(copy_option::kQuietly)) return;
  Screen& screen = prompts_.GetScreen();
  WindowStack& windows = prompts_.Windows();
  const bool framed = screen.Settings().PopupFramed();
  const bool justOne = Has(copy_option::kShowJustOne);
  // The progress window opens first, so that the file list is the top
  // window the names are written into; the two do not overlap.
  if (!Has(copy_option::kNoThermometer)) {
    std::vector<std::string> progress = BlankLines(2, justOne ? 40 : 60);
    const int row = framed ? kBarRow : kBarRow + 1;
    // A frame takes a column of its own, so a framed popup starts one further left: 10 instead of
    // 11 for the wide window, 20 instead of 21 for the narrow one.
    const int column = (justOne ? 21 : 11) - (framed ? 1 : 0);
    windows.SetPendingTitle(catalog_.GetMessage(justOne ? copy_message::kQueueOnly : copy_message::kFileAndQueue));
    if (windows.OpenPopup(row, column, progress, screen.Settings().popupAttribute) == OpenResult::kOpened) {
      // Only popups that really opened are counted, so Close does not take down a window belonging
      // to someone else.
      ++windows_;
      if (!framed) windows.WriteWindowText(catalog_.GetMessage(copy_message::kProgressIndicator));
    }
  }
  // The list has 7 lines, or for a single name 3 with a frame and 1 without.
  const int listLines = justOne ? (framed ? 3 : 1) : 7;
  std::vector<std::string> list = BlankLines(listLines, kListWidth);
  const int title = Has(copy_option::kNoInterruption) ? copy_message::kNotInterruptible : copy_message::kInterruptible;
  windows.SetPendingTitle(".c" + catalog_.GetMessage(title));
  if (windows.OpenPopup(8, 5, list, screen.Settings().popupAttribute) == OpenResult::kOpened) {
    ++windows_;
    listOpen_ = true;
    if (!framed && !justOne) windows.WriteWindowText(catalog_.GetMessage(title) + "\n");
  }
  screen.GetMachine().Present();
}

void CopyWindow::ShowFile(std::string_view path) {
  // Without an open list the text would land in whatever window is on top.
  if (Has(copy_option::kQuietly) || !listOpen_) return;
  Screen& screen = prompts_.GetScreen();
  if (Has(copy_option::kShowJustOne) && !Has(copy_option::kNoThermometer)) {
    const std::uint8_t attribute = CellAttribute(screen.Settings().popupAttribute);
    const int width = kListWidth - (screen.Settings().PopupFramed() ? 1 : 0);
    // Cuts a long path to the line before centring, which keeps the offset below from going
    // negative. With a frame the width is 68, so a path of 20 characters starts 24 columns in.
    const std::string text(path.substr(0, static_cast<std::size_t>(width)));
    screen.Cells().Fill(7, 5, width, ' ', attribute);
    screen.Cells().WriteString(7, 5 + (width - static_cast<int>(text.size())) / 2, text, attribute);
  } else {
    // Without the one-per-line option names run on, parted by the two leading blanks.
    prompts_.Windows().WriteWindowText("  " + std::string(path) + (Has(copy_option::kOnePerLine) ? "\n" : ""));
  }
  screen.GetMachine().Present();
}

void CopyWindow::FileBar(std::uint32_t done, std::uint32_t total) {
  if (Has(copy_option::kQuietly)) return;
  // The bar is drawn again only when it grows by a cell.
  const int cells = BarCells(done, total, Has(copy_option::kShowJustOne) ? kNarrowBarColumns : kWideBarColumns);
  // Progress arrives far more often than the bar changes, so equal cell counts skip the drawing
  // and the screen update.
  if (cells == fileBarCells_) return;
  fileBarCells_ = cells;
  Screen& screen = prompts_.GetScreen();
  const bool framed = screen.Settings().PopupFramed();
  if (Has(copy_option::kShowJustOne)) {
    ProgressBar40(screen, done, total, kNarrowBarRow, 4 + (kListWidth + 2 - kNarrowBarColumns) / 2);
  } else if (!Has(copy_option::kNoThermometer)) {
    ProgressBar60(screen, done, total, kBarRow, framed ? kBarColumn - 1 : kBarColumn);
  }
  screen.GetMachine().Present();
}

void CopyWindow::ClearFileBar() {
  // No real bar has -1 cells, so the next file's first call draws even if its bar is as long as
  // the last one.
  fileBarCells_ = -1;
  if (Has(copy_option::kQuietly) || Has(copy_option::kShowJustOne) || Has(copy_option::kNoThermometer)) return;
  Screen& screen = prompts_.GetScreen();
  ClearBar60(screen, kBarRow, screen.Settings().PopupFramed() ? kBarColumn - 1 : kBarColumn);
}

// Has no check for unchanged cells, as it is called once per installed file.
void CopyWindow::QueueBar(std::uint32_t done, std::uint32_t total) {
  if (Has(copy_option::kQuietly) || Has(copy_option::kNoThermometer)) return;
  Screen& screen = prompts_.GetScreen();
  const bool framed = screen.Settings().PopupFramed();
  if (Has(copy_option::kShowJustOne)) {
    ProgressBar40(screen, done, total, kQueueBarRow, kNarrowQueueColumn);
  } else {
    ProgressBar60(screen, done, total, kQueueBarRow, framed ? kBarColumn - 1 : kBarColumn);
  }
  screen.GetMachine().Present();
}

void CopyWindow::Close() {
  listOpen_ = false;
  // Counts down to zero, so a second call, such as the destructor's after an explicit Close, does
  // nothing. The destructor also covers runs that return early.
  while (windows_ > 0) {
    prompts_.Windows().ClosePopup();
    --windows_;
  }
}

// Not counted by any CopyWindow, so its Close does not take this window down.
void OpenFileListWindow(Prompts& prompts, std::uint16_t attribute) {
  std::vector<std::string> lines = BlankLines(7, kListWidth);
  prompts.Windows().OpenPopup(15, kCentred, lines, attribute);
}

}  // namespace qm
