// The screen of the window system: the display settings, the background with
// its main frame and top and bottom lines, the cursor in script coordinates,
// the screen as it was before the installer started (given back at exit), and
// the snapshots taken around bound procedures. The popup windows live on the
// window stack (window_stack.h), which draws through this screen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "machine/machine.h"
#include "tui/cell_writer.h"
#include "tui/display_settings.h"

namespace qm {

// How the window system ends the run when it cannot go on. Each hook is
// expected not to return (it throws RunEnd); when one is empty or returns,
// the operation that failed does nothing and reports the failure instead.
struct WindowHooks {
  std::function<void()> outOfMemory;          // sets the out-of-memory flag, ends the run
  std::function<void()> windowOverflow;       // the 26th window: sets its flag, ends the run
  std::function<void()> unableToSetUpWindow;  // message 152 through QueryContinue, then the end
};

// What InitWindows needs from start-up.
struct WindowStartup {
  DisplayKind kind;                // from DisplayKindFromFacts
  bool delayScreenDraw = false;    // the script holds DelayScreenDraw: no background yet
  // The critical-error box's texts are prepared after the screen is set up.
  std::function<void()> prepareCriticalErrorBox;
  // Told when the window system is ready (the reporter's UiReady).
  std::function<void()> uiReady;
};

// Monochrome when the survey finds a monochrome display (the adapter answers
// at the monochrome CRTC port, video memory at B000h) or -M forces it; CGA
// from the adapter.
DisplayKind DisplayKindFromFacts(const MachineFacts& facts, bool forceMonochrome);

// Everything a bound procedure may change on the screen, to be put back.
struct ScreenSnapshot {
  std::vector<Cell> cells;
  DisplaySettings settings;
  bool cursorShown = true;
  int cursorRow = 0;
  int cursorColumn = 0;
};

class Screen {
 public:
  explicit Screen(Machine& machine);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Machine& GetMachine() { return machine_; }
  const Machine& GetMachine() const { return machine_; }
  CellWriter& Cells() { return cells_; }
  DisplaySettings& Settings() { return settings_; }
  const DisplaySettings& Settings() const { return settings_; }
  void SetHooks(WindowHooks hooks) { hooks_ = std::move(hooks); }
  const WindowHooks& Hooks() const { return hooks_; }

  // SetDirectVideo; after LockDirectVideoOff (the command line's -C) it is ignored.
  void SetDirectVideo(bool on) {
    if (!directVideoLocked_) directVideo_ = on;
  }
  void LockDirectVideoOff() {
    directVideo_ = false;
    directVideoLocked_ = true;
  }
  bool DirectVideo() const { return directVideo_; }
  bool DirectVideoLocked() const { return directVideoLocked_; }

  // Prepares the display once: monochrome and CGA attributes, blinking off,
  // the screen and cursor saved for the exit, the ANSI probe, the background
  // (unless delayed), the critical-error box, then ready.
  void InitWindows(const WindowStartup& startup);
  bool UiReady() const { return uiReady_; }
  bool Monochrome() const { return settings_.kind.monochrome; }
  // The ANSI probe's answer (the logical test ANSILOADED).
  bool AnsiDetected() const { return ansiDetected_; }

  // ClearScreen: every cell the background character in the screen
  // attribute, the frame and lines, the cursor to (1, 1).
  void DrawBackground();
  // The main frame (the background character when NONE), top and bottom lines.
  void DrawMainFrame();
  // The screen counts as taken over (the exit path gives the old one back).
  bool ScreenDrawn() const { return screenDrawn_; }
  void NoteScreenDrawn() { screenDrawn_ = true; }

  // Cursor in script coordinates: 1-based, from the first cell inside the
  // main frame when there is one, else from the top-left cell.
  void MoveCursor(int column, int row);
  int CursorColumn() const;
  int CursorRow() const;
  // Script coordinates of a screen cell (0-based row and column).
  int ScriptColumnOf(int screenColumn) const { return screenColumn + (settings_.MainFramed() ? 0 : 1); }
  int ScriptRowOf(int screenRow) const { return screenRow + (settings_.MainFramed() ? 0 : 1); }
  void ShowCursor(bool on);
  bool CursorShown() const { return cursorShown_; }

  // The exit path, once: discards pending keys; when the screen was drawn,
  // blanks it (clearScreenOnExit) or gives back the cells and cursor saved at
  // start; blinking back on and the cursor shown.
  void RestoreScreenAtExit(bool clearScreenOnExit);

  ScreenSnapshot Save() const;
  void Restore(const ScreenSnapshot& snapshot);

  // AllocateZeroed for saved cells: on failure the out-of-memory hook runs;
  // nothing comes back when it returns.
  std::optional<std::vector<Cell>> AllocateCells(std::size_t count);

 private:
  Machine& machine_;
  bool directVideo_ = true;
  bool directVideoLocked_ = false;
  CellWriter cells_{machine_, directVideo_};
  DisplaySettings settings_;
  WindowHooks hooks_;
  bool uiReady_ = false;
  bool ansiDetected_ = false;
  bool screenDrawn_ = false;
  bool restoredAtExit_ = false;
  std::vector<Cell> startCells_;  // the screen before the installer drew
  int startCursorRow_ = 0;
  int startCursorColumn_ = 0;
  bool cursorShapeKept_ = false;  // ShowCursor read the shape once
  std::uint8_t cursorStartLine_ = 6;
  std::uint8_t cursorEndLine_ = 7;
  bool cursorShown_ = true;
};

}  // namespace qm
