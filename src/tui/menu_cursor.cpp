/*
 * Keeps a highlight and a scroll position in step while keys move through a numbered list. The
 * constructor fixes lastFirst_, the furthest the list may scroll; every move then leaves first_
 * between 1 and lastFirst_ and the highlight inside the visible rows. Single steps and the search
 * move the highlight and let the list follow, while paging moves the list and takes the highlight
 * along.
 */
#include "tui/menu_cursor.h"

#include <algorithm>

#include "base/ascii_text.h"

namespace qm {

MenuCursor::MenuCursor(int count, int rows, int highlight)
    : count_(std::max(count, 0)), rows_(std::max(rows, 1)) {
  lastFirst_ = std::max(1, count_ - rows_ + 1);
  highlight_ = std::clamp(highlight, 1, std::max(count_, 1));
  // With 20 items in 8 rows, highlight 19 belongs to the page from 17, which is pulled back to 13
  // so that no row stays empty.
  first_ = std::min((highlight_ - 1) / rows_ * rows_ + 1, lastFirst_);
}

void MenuCursor::ScrollToHighlight() {
  if (highlight_ < first_) first_ = highlight_;
  if (highlight_ > first_ + rows_ - 1) first_ = highlight_ - rows_ + 1;
  first_ = std::clamp(first_, 1, lastFirst_);
}

bool MenuCursor::Up() {
  if (highlight_ <= 1) return false;
  --highlight_;
  ScrollToHighlight();
  return true;
}

bool MenuCursor::Down() {
  if (highlight_ >= count_) return false;
  ++highlight_;
  ScrollToHighlight();
  return true;
}

bool MenuCursor::PageUp() {
  if (first_ <= 1) return false;
  const int next = std::max(1, first_ - rows_);
  highlight_ -= first_ - next;
  first_ = next;
  return true;
}

bool MenuCursor::PageDown() {
  if (first_ >= lastFirst_) return false;
  const int next = std::min(lastFirst_, first_ + rows_);
  // With 20 items in 8 rows, paging from first 9 to 13 takes highlight 10 to 14, still the second
  // row.
  highlight_ = std::min(count_, highlight_ + (next - first_));
  first_ = next;
  return true;
}

bool MenuCursor::Home() {
  if (highlight_ == 1 && first_ == 1) return false;
  highlight_ = 1;
  first_ = 1;
  return true;
}

bool MenuCursor::End() {
  if (highlight_ == lastFirst_ && first_ == lastFirst_) return false;
  first_ = lastFirst_;
  highlight_ = lastFirst_;
  return true;
}

bool MenuCursor::Search(char key, const std::vector<std::string>& items) {
  const int count = std::min(count_, static_cast<int>(items.size()));
  if (count == 0) return false;
  const std::string& current = items[static_cast<std::size_t>(highlight_ - 1)];
  std::size_t column = current.find_first_not_of(' ');
  if (column == std::string::npos) column = 0;
  const char wanted = AsciiLower(key);
  for (int step = 1; step <= count; ++step) {
    // Step 1 tests the item after lastFound_, wrapping at the end: with 5 items and lastFound_ 5
    // it tests item 1.
    const int item = (lastFound_ + step - 1) % count + 1;
    const std::string& text = items[static_cast<std::size_t>(item - 1)];
    if (column >= text.size() || AsciiLower(text[column]) != wanted) continue;
    lastFound_ = item;
    highlight_ = item;
    ScrollToHighlight();
    return true;
  }
  return false;
}

}  // namespace qm
