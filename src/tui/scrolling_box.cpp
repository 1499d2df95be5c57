// The scrolling text box: a window of as many rows as fit that pages through
// its lines with the cursor keys until Esc; arrows on the bottom frame tell
// which way there is more.
#include "tui/prompts.h"

#include <algorithm>

namespace qm {
namespace {

constexpr int kScrollingRows = 21;

// The tag on the bottom frame for the first line shown.
std::string_view ScrollTag(int first, int lastFirst) {
  if (first == 0) return "  \x19";
  if (first >= lastFirst) return "  \x18 ";
  return " \x19\x18 ";
}

}  // namespace

std::uint16_t Prompts::ShowScrollingBox(int row, int column, std::string_view style,
                                        const std::vector<std::string>& lines, int width) {
  const DisplaySettings& display = screen_.Settings();
  int rows = kScrollingRows + (display.MainFramed() ? 0 : 2) + (display.PopupFramed() ? 0 : 2);
  if (settings_.maxScrollingLines > 0) rows = std::min(rows, settings_.maxScrollingLines);
  const int count = static_cast<int>(lines.size());
  rows = std::max(1, std::min(rows, count));
  if (width <= 0) {
    width = 0;
    for (const std::string& line : lines) width = std::max(width, DisplayLength(line));
  }
  width = std::max(width, 1);

  std::vector<std::string> blank(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(width), ' '));
  const bool opened = Open(row, column, blank, StyleAttribute(style));
  const int lastFirst = std::max(0, count - rows);

  auto draw = [&](int first) {
    if (!opened) return;
    for (int r = 0; r < rows; ++r) {
      const int index = first + r;
      windows_.DrawWindowLine(r, index < count ? std::string_view(lines[static_cast<std::size_t>(index)]) : "");
    }
    if (count > rows) windows_.DrawWindowTag(ScrollTag(first, lastFirst));
  };

  int first = 0;
  draw(first);
  std::uint16_t key = 0;
  for (;;) {
    key = keys_.ReadKey(false);
    if (key == key::kEsc) break;
    int next = first;
    switch (key) {
      case key::kHome: next = 0; break;
      case key::kEnd: next = lastFirst; break;
      case key::kUp:
      case key::kLeft: next = std::max(0, first - 1); break;
      case key::kDown:
      case key::kRight: next = std::min(lastFirst, first + 1); break;
      case key::kPgUp: next = std::max(0, first - rows); break;
      case key::kPgDn: next = std::min(lastFirst, first + rows); break;
      default: HandleQuitKey(key); break;
    }
    if (next != first) {
      first = next;
      draw(first);
    }
  }
  if (opened) windows_.ClosePopup();
  return key;
}

}  // namespace qm
