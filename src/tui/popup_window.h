// One popup window: its place on the screen, its attribute, the cells it
// covers (window and shadow, restored when it closes) and the position of
// its teletype text. Also the pure rules of a window's shape: line limits,
// placement marks (.C, .L, .R, .I), the size and the position on the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/video_memory.h"
#include "tui/display_settings.h"

namespace qm {

inline constexpr int kMaxOpenWindows = 25;
inline constexpr int kCentred = -1;       // row or column: centred on the screen
inline constexpr int kAtCursorRow = -2;   // row: the row of the cursor
inline constexpr int kUnableToSetUpWindowMessage = 152;  // "Unable to set up window."

struct PopupWindow {
  int height = 0;  // rows including the frame
  int width = 0;   // columns including the frame
  int row = 0;     // top row, 0-based
  int column = 0;  // left column, 0-based
  // The (height + 1) x (width + 1) cells under the window and its shadow, row
  // by row; cells off the screen are kept as zero cells and never written back.
  std::vector<Cell> savedCells;
  std::uint16_t attribute = 0;
  bool framed = true;  // drawn with the popup border
  // Next character of WriteWindowText, 1-based inside the frame.
  int textColumn = 1;
  int textRow = 1;
  // The cursor (screen row, column) when the window opened; put back when it closes.
  int savedCursorRow = 0;
  int savedCursorColumn = 0;

  // Rows and columns of text inside the frame (or the whole window without one).
  int InnerTop() const { return row + (framed ? 1 : 0); }
  int InnerLeft() const { return column + (framed ? 1 : 0); }
  int InnerHeight() const { return height - (framed ? 2 : 0); }
  int InnerWidth() const { return width - (framed ? 2 : 0); }
};

enum class LineMark : std::uint8_t { kNone, kCentre, kLeft, kRight, kIndent };

// The mark of a line that begins "." followed by C, L, R or I (either case).
LineMark MarkOf(std::string_view line);
// The text a line shows: without its two mark characters when it has a mark.
std::string_view ShownText(std::string_view line);
// Columns a line needs: its length, less 2 for the marks C, L and R.
int DisplayLength(std::string_view line);
// A line beginning "." longer than the screen allows (78 inside a main
// frame, else 80) is cut to that limit less 4, followed by "...".
void LimitMarkedLine(std::string& line, bool mainFramed);

struct PopupShape {
  int height = 0;
  int width = 0;
  int linesShown = 0;  // lines beyond the height limit are not shown
};

// Size from the lines and the pending title's length: content width is the
// largest display length (at least the title); a frame adds 4 columns and 2
// rows, no frame 2 columns; at most 80 columns and 23 lines framed, 25 not.
PopupShape ShapeFor(const std::vector<std::string>& lines, std::size_t titleLength, bool framed);

// The 0-based top-left cell for a requested position (1-based, kCentred,
// kAtCursorRow with the cursor's script row), or nothing when a 1-based
// position would put the window off the screen. A window at the cursor's row
// is not checked: what falls below the screen is clipped.
struct PopupPlace {
  int row = 0;
  int column = 0;
};
std::optional<PopupPlace> PlaceFor(int row, int column, const PopupShape& shape, int cursorScriptRow);

// Where a line's text starts in its window row, counted from 0 at the
// window's left edge.
int TextStartFor(LineMark mark, int textLength, int width, bool framed);

}  // namespace qm
