/*
 * Works out a menu's size and row text from its settings alone. LayoutMenu fits the rows to the
 * screen, the setting and the item count, and its textColumn must agree with the prefix
 * MenuRowText builds, because the marks are later written into that prefix by column.
 */
#include "tui/menu_layout.h"

#include <algorithm>

#include "machine/video_memory.h"

namespace qm {

int EffectiveMenuLength(int setting) {
  if (setting <= 0) return kDefaultMenuLength;
  return std::min(setting, kMenuLengthLimit);
}

std::string CutMenuText(std::string_view text) {
  if (text.size() <= kMenuTextLimit) return std::string(text);
  // A text of 78 characters stays whole, while one of 79 becomes 67 + 3 = 70.
  return std::string(text.substr(0, kMenuCutLength)) + "...";
}

std::string ChoiceTextOf(std::string_view item) {
  std::string text;
  text.reserve(item.size());
  for (const char c : item) {
    // Where char is signed, B0h would be negative and never fall in the range.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xB0 && byte <= 0xDF) continue;
    text.push_back(c);
  }
  return text;
}

MenuLayout LayoutMenu(const MenuLayoutInput& input) {
  MenuLayout layout;
  const int count = input.items != nullptr ? static_cast<int>(input.items->size()) : 0;
  // This is the two-row gap below the menu plus four description lines, and two more rows for a
  // frame.
  if (input.anyDescription) layout.descriptionRows = input.popupFramed ? 8 : 6;
  const int frameRows = input.popupFramed ? 6 : 4;
  int rows = std::min(count, kScreenRows - layout.descriptionRows - frameRows);
  rows = std::min(rows, EffectiveMenuLength(input.maximumLength));
  layout.visibleRows = std::max(rows, count > 0 ? 1 : 0);

  int longest = 0;
  if (input.items != nullptr) {
    for (const std::string& item : *input.items) longest = std::max(longest, static_cast<int>(item.size()));
  }
  layout.boxes = input.multiple && input.cua;
  layout.markColumn = input.multiple || (input.forStatement && input.checkMarks);
  layout.textColumn = (layout.markColumn ? 1 : 0) + (layout.boxes ? 4 : 0);
  // At least one column, even when all the texts are empty.
  layout.itemWidth = std::max(1, longest + layout.textColumn);
  return layout;
}

int CentredMenuRow(const MenuLayout& layout) {
  return std::max(1, (kScreenRows - layout.visibleRows - layout.descriptionRows) / 2);
}

std::string MenuRowText(const MenuLayout& layout, std::string_view item) {
  std::string row;
  if (layout.markColumn) row += ' ';
  if (layout.boxes) row += "[ ] ";
  row += item;
  return row;
}

}  // namespace qm
