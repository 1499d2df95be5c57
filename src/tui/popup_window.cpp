/*
 * Holds the rules that turn lines of text into a window's size, place and text columns, without
 * touching the screen. A line's mark is read first, since it decides how many columns the line
 * needs; ShapeFor takes the widest line, and PlaceFor and TextStartFor work from the resulting
 * size.
 */
#include "tui/popup_window.h"

#include <algorithm>

#include "base/ascii_text.h"

namespace qm {

LineMark MarkOf(std::string_view line) {
  if (line.size() < 2 || line[0] != '.') return LineMark::kNone;
  switch (AsciiUpper(line[1])) {
    case 'C': return LineMark::kCentre;
    case 'L': return LineMark::kLeft;
    case 'R': return LineMark::kRight;
    case 'I': return LineMark::kIndent;
    default: return LineMark::kNone;
  }
}

std::string_view ShownText(std::string_view line) {
  return MarkOf(line) == LineMark::kNone ? line : line.substr(2);
}

int DisplayLength(std::string_view line) {
  const LineMark mark = MarkOf(line);
  const int length = static_cast<int>(line.size());
  if (mark == LineMark::kCentre || mark == LineMark::kLeft || mark == LineMark::kRight) return length - 2;
  return length;  // .I: the two mark characters become the two columns of indent
}

void LimitMarkedLine(std::string& line, bool mainFramed) {
  if (line.empty() || line[0] != '.') return;
  const std::size_t limit = mainFramed ? 78 : 80;
  // With the limit of 80, a longer line keeps 76 characters and ends up 79 long. The leading dot
  // alone decides; no valid mark letter is needed.
  if (line.size() > limit) line = line.substr(0, limit - 4) + "...";
}

PopupShape ShapeFor(const std::vector<std::string>& lines, std::size_t titleLength, bool framed) {
  int content = static_cast<int>(std::min<std::size_t>(titleLength, kScreenColumns));
  const int maxLines = framed ? kScreenRows - 2 : kScreenRows;
  PopupShape shape;
  shape.linesShown = std::min(static_cast<int>(lines.size()), maxLines);
  // Only the lines that will be shown count, so a long line beyond the height limit does not widen
  // the window.
  for (int i = 0; i < shape.linesShown; ++i) content = std::max(content, DisplayLength(lines[static_cast<std::size_t>(i)]));
  shape.height = shape.linesShown + (framed ? 2 : 0);
  shape.width = std::min(content + (framed ? 4 : 2), static_cast<int>(kScreenColumns));
  return shape;
}

std::optional<PopupPlace> PlaceFor(int row, int column, const PopupShape& shape, int cursorScriptRow) {
  PopupPlace place;
  if (row == kCentred) {
    place.row = (kScreenRows - shape.height) / 2;
  } else if (row == kAtCursorRow) {
    // Not checked: rows below the screen are clipped.
    place.row = std::max(cursorScriptRow - 1, 0);
  } else {
    // The last row is row + height - 1: a window 10 high fits at row 16, ending on 25, but not at
    // 17.
    if (row < 1 || row + shape.height - 1 > kScreenRows) return std::nullopt;
    place.row = row - 1;
  }
  if (column == kCentred) {
    place.column = (kScreenColumns - shape.width) / 2;
  } else {
    if (column < 1 || column + shape.width - 1 > kScreenColumns) return std::nullopt;
    place.column = column - 1;
  }
  return place;
}

int TextStartFor(LineMark mark, int textLength, int width, bool framed) {
  const int margin = framed ? 2 : 1;
  switch (mark) {
    case LineMark::kCentre: return (width - textLength) / 2;
    // The two extra columns match DisplayLength, which counts the mark's two characters for this
    // kind of line.
    case LineMark::kIndent: return margin + 2;
    // In a framed window 20 wide, 5 characters start at 17 - 5 + 1 = 13 and end at 17, leaving a
    // blank before the frame at 19.
    case LineMark::kRight: return (framed ? width - 3 : width - 2) - textLength + 1;
    case LineMark::kLeft:
    case LineMark::kNone: break;
  }
  return margin;
}

}  // namespace qm
