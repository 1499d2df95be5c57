// The text-mode screen as the installer sees it: 80 x 25 cells of character
// (code page 437) and attribute, the cursor and the blink switch. The TUI
// writes these cells through the machine; a presenter shows them.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // high nibble background, low nibble foreground (BIOS colour numbers)
};

struct VideoMemory {
  std::array<Cell, kScreenRows * kScreenColumns> cells{};
  int cursorRow = 0;
  int cursorColumn = 0;
  std::uint8_t cursorStartLine = 6;  // BIOS cursor shape; start line bit 5 set hides the cursor
  std::uint8_t cursorEndLine = 7;
  bool blink = true;                 // true: attribute bit 7 blinks; false: bright backgrounds
  std::uint64_t generation = 0;      // bumped by every change, so presenters redraw only when needed
  // The cells are the screen the user had before the installer drew on it:
  // at the start, and again once the exit puts that screen back. Console text
  // keeps it so; any other change of a cell ends it. A terminal that kept its
  // own copy of that screen (behind an alternate screen) may show the copy.
  bool usersScreen = true;
  // Machine time, in BIOS ticks since the run began, when the cells were last
  // handed to the presenter: recordings of the screen are timed by it.
  std::uint64_t elapsedTicks = 0;

  Cell& At(int row, int column) { return cells[static_cast<std::size_t>(row * kScreenColumns + column)]; }
  const Cell& At(int row, int column) const { return cells[static_cast<std::size_t>(row * kScreenColumns + column)]; }
  bool CursorHidden() const { return (cursorStartLine & 0x20) != 0; }
};

}  // namespace qm
