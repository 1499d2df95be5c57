/*
 * Draws popup windows into the screen cells and undoes them from the top down. Both ways of
 * opening go through Open, which measures the lines, finds a place, saves the cells underneath if
 * the window is kept, then draws frame, lines, shadow and title. The title, tag and line calls
 * draw on the top window, so Open pushes the window before its title is drawn. Text output keeps
 * its position in the top window, or in the machine's cursor when no window is open.
 */
#include "tui/window_stack.h"

#include <algorithm>

#include "base/ascii_text.h"
#include "tui/attributes.h"

namespace qm {

OpenResult WindowStack::OpenPopup(int row, int column, std::vector<std::string>& lines, std::uint16_t attribute) {
  return Open(row, column, lines, attribute, true);
}

OpenResult WindowStack::DrawStaticPopup(int row, int column, std::vector<std::string>& lines,
                                        std::uint16_t attribute) {
  return Open(row, column, lines, attribute, false);
}

// Nothing is drawn until the checks and the saving of cells have passed, so a refusal leaves
// screen and stack as they were, though long lines may already be shortened. A hook that throws
// ends the call there; the status is returned when the hook is empty or comes back.
OpenResult WindowStack::Open(int row, int column, std::vector<std::string>& lines, std::uint16_t attribute,
                             bool keep) {
  Machine& machine = screen_.GetMachine();
  const DisplaySettings& settings = screen_.Settings();
  const int cursorRow = machine.Video().cursorRow;
  const int cursorColumn = machine.Video().cursorColumn;
  const int cursorScriptRow = screen_.CursorRow();

  for (std::string& line : lines) LimitMarkedLine(line, settings.MainFramed());
  const bool framed = settings.PopupFramed();
  const PopupShape shape = ShapeFor(lines, pendingTitle_.size(), framed);

  // A static popup is refused here too, as it is pushed for a moment while its title is drawn.
  if (Count() >= kMaxOpenWindows) {
    if (screen_.Hooks().windowOverflow) screen_.Hooks().windowOverflow();
    return OpenResult::kStackFull;
  }
  const std::optional<PopupPlace> place = PlaceFor(row, column, shape, cursorScriptRow);
  if (!place) {
    if (screen_.Hooks().unableToSetUpWindow) screen_.Hooks().unableToSetUpWindow();
    return OpenResult::kPositionRefused;
  }

  PopupWindow window;
  window.height = shape.height;
  window.width = shape.width;
  window.row = place->row;
  window.column = place->column;
  window.attribute = attribute;
  window.framed = framed;
  window.savedCursorRow = cursorRow;
  window.savedCursorColumn = cursorColumn;

  if (keep) {
    // One row and one column more than the window, for its shadow: 3 rows by 10 columns save 4
    // times 11, or 44 cells. ClosePopup must index the block with the same width.
    const int savedWidth = window.width + 1;
    std::optional<std::vector<Cell>> saved =
        screen_.AllocateCells(static_cast<std::size_t>((window.height + 1) * savedWidth));
    if (!saved) return OpenResult::kOutOfMemory;
    for (int r = 0; r <= window.height; ++r) {
      for (int c = 0; c <= window.width; ++c) {
        if (!OnScreen(window.row + r, window.column + c)) continue;  // stays a zero cell, never written back
        (*saved)[static_cast<std::size_t>(r * savedWidth + c)] = machine.GetCell(window.row + r, window.column + c);
      }
    }
    window.savedCells = std::move(*saved);
  }

  // Forgotten before the lines are drawn, so that no position from an earlier window remains when
  // this one has no bracketed line.
  inputField_.reset();
  int windowRow = 0;
  if (framed) DrawFrameRow(window, windowRow++, true);
  for (int i = 0; i < shape.linesShown; ++i) {
    DrawLineRow(window, windowRow++, lines[static_cast<std::size_t>(i)], attribute);
  }
  if (framed) DrawFrameRow(window, windowRow, false);
  if (settings.shadows) DrawShadow(window);

  // DrawWindowTitle looks at the top of the stack, so the window goes on first, even one that is
  // popped again at once. The title is moved out beforehand because that call clears the pending
  // one.
  windows_.push_back(std::move(window));
  const std::string title = std::move(pendingTitle_);
  pendingTitle_.clear();
  if (!title.empty()) DrawWindowTitle(title);
  if (!keep) windows_.pop_back();
  return OpenResult::kOpened;
}

void WindowStack::DrawFrameRow(const PopupWindow& window, int windowRow, bool top) {
  const BorderCharacters& frame = screen_.Settings().popupBorderCharacters;
  // The corners overwrite the ends of a full run of the horizontal character, so the width must be
  // at least 1.
  std::string text(static_cast<std::size_t>(window.width), static_cast<char>(frame.horizontal));
  text.front() = static_cast<char>(top ? frame.topLeft : frame.bottomLeft);
  text.back() = static_cast<char>(top ? frame.topRight : frame.bottomRight);
  screen_.Cells().WriteString(window.row + windowRow, window.column, text, CellAttribute(window.attribute));
}

// Starts from a row of blanks, puts the frame sides and the shown text over them and writes the
// row in one go, so a shorter text leaves nothing of the row drawn before. Characters that fall
// outside the allowed cells are dropped at both ends, not wrapped.
void WindowStack::DrawLineRow(const PopupWindow& window, int windowRow, std::string_view line,
                              std::uint16_t attribute) {
  const int width = window.width;
  std::string text(static_cast<std::size_t>(width), ' ');
  if (window.framed) {
    const auto vertical = static_cast<char>(screen_.Settings().popupBorderCharacters.vertical);
    text.front() = vertical;
    text.back() = vertical;
  }
  const LineMark mark = MarkOf(line);
  const std::string_view shown = ShownText(line);
  const int start = TextStartFor(mark, static_cast<int>(shown.size()), width, window.framed);
  // The text stays inside the frame; without one it may use the margins.
  const int first = window.framed ? 1 : 0;
  const int end = window.framed ? width - 1 : width;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int at = start + static_cast<int>(i);
    if (at < first) continue;
    if (at >= end) break;
    text[static_cast<std::size_t>(at)] = shown[i];
  }
  if (line.size() >= 3 && line[2] == '[') {
    // With a mark the bracket is the first character shown; without one the two characters before
    // it are shown as well. In a window at column 10, an unmarked text starting at 4 has its
    // bracket at 6 and the field at screen column 17.
    const int bracket = start + (mark == LineMark::kNone ? 2 : 0);
    inputField_ = ScriptPosition{screen_.ScriptColumnOf(window.column + bracket + 1),
                                 screen_.ScriptRowOf(window.row + windowRow)};
  }
  screen_.Cells().WriteString(window.row + windowRow, window.column, text, CellAttribute(attribute));
  if (window.framed && attribute != window.attribute) {
    // A row redrawn in another attribute (a highlighted item) keeps its frame.
    screen_.Cells().SetRowAttributes(window.row + windowRow, window.column, 1, CellAttribute(window.attribute));
    screen_.Cells().SetRowAttributes(window.row + windowRow, window.column + width - 1, 1,
                                     CellAttribute(window.attribute));
  }
}

// Changes attributes and leaves the characters. A window 10 wide at column 5 gets a column of
// shadow at 15 and a row of it over 6 to 15, just below the window; both lie in the extra row and
// column that Open saves.
void WindowStack::DrawShadow(const PopupWindow& window) {
  const std::uint8_t shadow = CellAttribute(screen_.Settings().shadowAttribute);
  CellWriter& cells = screen_.Cells();
  // A window as wide as the screen has no column to its right, so just the row below is shaded.
  if (window.width >= kScreenColumns) {
    cells.SetRowAttributes(window.row + window.height, window.column + 1, kScreenColumns - 1, shadow);
    return;
  }
  cells.SetColumnAttributes(window.row + 1, window.column + window.width, window.height - 1, shadow);
  cells.SetRowAttributes(window.row + window.height, window.column + 1, window.width, shadow);
}

int WindowStack::ClosePopup(int value) {
  if (windows_.empty()) return value;
  const PopupWindow& window = windows_.back();
  const int savedWidth = window.width + 1;
  CellWriter& cells = screen_.Cells();
  for (int r = 0; r <= window.height; ++r) {
    for (int c = 0; c <= window.width; ++c) {
      if (!OnScreen(window.row + r, window.column + c)) continue;
      const Cell cell = window.savedCells[static_cast<std::size_t>(r * savedWidth + c)];
      cells.WriteCells(window.row + r, window.column + c, std::span<const Cell>(&cell, 1));
    }
  }
  // Copied out first, because the pop destroys the window they belong to.
  const int cursorRow = window.savedCursorRow;
  const int cursorColumn = window.savedCursorColumn;
  windows_.pop_back();
  screen_.GetMachine().SetCursorPosition(cursorRow, cursorColumn);
  return value;
}

// The text must not be a view of the pending title, which is cleared before the text is read.
void WindowStack::DrawWindowTitle(std::string_view text) {
  pendingTitle_.clear();
  const PopupWindow* window = Top();
  if (window == nullptr || !screen_.Settings().PopupFramed()) return;
  const int width = window->width;
  std::string title(text);
  // The mark still counts in the length, as it is removed later. In a window 20 wide, a title of
  // more than 18 characters is cut to 14 and the dots, 17 in all.
  if (static_cast<int>(title.size()) > width - 2) {
    title = title.substr(0, static_cast<std::size_t>(std::max(width - 6, 0))) + "...";
  }
  int start = 0;
  const char second = title.size() >= 2 ? AsciiUpper(title[1]) : 0;
  const bool marked = title[0] == '.' && second >= 'A' && second <= 'Z';
  const char mark = marked ? second : 0;
  if (marked && (mark == 'C' || mark == 'L' || mark == 'R')) title.erase(0, 2);
  const int n = static_cast<int>(title.size());
  // For width 20 and 4 characters, a centred title starts at 8, a left one at 1 and a right one at
  // 13, which leaves two frame cells before the corner.
  if (!marked || mark == 'C') {
    start = (width - 2 - n) / 2 + 1;
  } else if (mark == 'L') {
    start = 1;
  } else if (mark == 'R') {
    start = width - 3 - n;
  }  // any other letter stays as it is and the title starts at the corner
  // Nothing is written beyond the window's top row.
  start = std::max(start, 0);
  if (start >= width) return;
  title.resize(std::min<std::size_t>(title.size(), static_cast<std::size_t>(width - start)));
  screen_.Cells().WriteString(window->row, window->column + start, title, CellAttribute(window->attribute));
}

void WindowStack::DrawWindowTag(std::string_view text) {
  const PopupWindow* window = Top();
  if (window == nullptr || !screen_.Settings().PopupFramed()) return;
  const int length = static_cast<int>(text.size());
  // A tag that is too long leaves the one before it in place, since the frame is not redrawn. At
  // width 20 the longest has 16 characters and starts at 1, next to the corner.
  if (length > window->width - 4) return;
  const int start = window->width - 3 - length;
  // A shorter tag would leave cells of the one drawn before it: frame first.
  DrawFrameRow(*window, window->height - 1, false);
  screen_.Cells().WriteString(window->row + window->height - 1, window->column + start, text,
                              CellAttribute(window->attribute));
}

void WindowStack::DrawWindowLine(int innerRow, std::string_view line) {
  const PopupWindow* window = Top();
  if (window == nullptr) return;
  DrawWindowLine(innerRow, line, window->attribute);
}

void WindowStack::DrawWindowLine(int innerRow, std::string_view line, std::uint16_t attribute) {
  const PopupWindow* window = Top();
  // Rows outside the window are ignored. A line with "[" as its third character moves the input
  // field position here too.
  if (window == nullptr || innerRow < 0 || innerRow >= window->InnerHeight()) return;
  DrawLineRow(*window, innerRow + (window->framed ? 1 : 0), line, attribute);
}

void WindowStack::ScrollUp(int top, int left, int height, int width, std::uint8_t fill, std::uint8_t attribute) {
  CellWriter& cells = screen_.Cells();
  // Goes from the top down, so each row is read before it is overwritten; with a height of 1 there
  // is nothing to move and the row is just filled.
  for (int r = 0; r + 1 < height; ++r) {
    const std::vector<Cell> below = cells.Read(top + r + 1, left, width);
    cells.WriteCells(top + r, left, below);
  }
  cells.Fill(top + height - 1, left, width, fill, attribute);
}

void WindowStack::WriteWindowText(std::string_view text) {
  PopupWindow* window = Top();
  const DisplaySettings& settings = screen_.Settings();
  int top, left, height, width, column, row;
  if (window != nullptr) {
    top = window->InnerTop();
    left = window->InnerLeft();
    height = window->InnerHeight();
    width = window->InnerWidth();
    column = window->textColumn;
    row = window->textRow;
  } else {
    const bool framed = settings.MainFramed();
    top = left = framed ? 1 : 0;
    height = kScreenRows - (framed ? 2 : 0);
    width = kScreenColumns - (framed ? 2 : 0);
    // The cursor's script coordinates count from the same first cell.
    column = screen_.CursorColumn();
    row = screen_.CursorRow();
  }
  // Must come before the clamps, whose upper bound may not lie below 1.
  if (height <= 0 || width <= 0) return;
  // Width plus 1 stands for a full row whose wrap is still to come: after 10 characters in a
  // window 10 wide, a "\n" moves down one row, not two.
  column = std::clamp(column, 1, width + 1);
  row = std::clamp(row, 1, height);
  const std::uint8_t screenAttribute = CellAttribute(settings.screenAttribute);
  // In the last row the row number stays and the contents move up instead.
  auto nextRow = [&] {
    column = 1;
    if (row < height) {
      ++row;
    } else if (window != nullptr) {
      ScrollUp(top, left, height, width, ' ', CellAttribute(window->attribute));
    } else {
      ScrollUp(top, left, height, width, settings.backgroundCharacter, screenAttribute);
    }
  };
  CellWriter& cells = screen_.Cells();
  for (char c : text) {
    if (c == '\n') {
      nextRow();
      continue;
    }
    if (c == '\r') {
      column = 1;
      continue;
    }
    if (column > width) nextRow();
    const int screenRow = top + row - 1;
    const int screenColumn = left + column - 1;
    // Inside a window each character keeps the attribute of the cell it replaces.
    const std::uint8_t attribute = window != nullptr ? cells.ReadAttribute(screenRow, screenColumn) : screenAttribute;
    const Cell cell{static_cast<std::uint8_t>(c), attribute};
    cells.WriteCells(screenRow, screenColumn, std::span<const Cell>(&cell, 1));
    ++column;
  }
  if (window != nullptr) {
    window->textColumn = column;
    window->textRow = row;
  } else if (column > width) {
    nextRow();  // the cursor is the text position here: it cannot wait beyond the last column
  }
  // A wrap still to come has no cell of its own, so the cursor then sits on the last column.
  screen_.GetMachine().SetCursorPosition(top + row - 1, left + std::min(column, width) - 1);
}

}  // namespace qm
