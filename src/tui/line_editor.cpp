/*
 * Edits one line in a fixed row of cells padded with blanks. The constructor fills the cells and
 * sets the cursor, HandleKey changes them and reports when input ends, and Shown and Text read
 * them back for drawing and for the result. The cursor counts from 0 and stays on a cell; a
 * deletion appends a blank so that the row keeps its length.
 */
#include "tui/line_editor.h"

#include <algorithm>

#include "base/ascii_text.h"
#include "machine/presenter.h"

namespace qm {

LineEditor::LineEditor(std::string_view text, int length, LineEditorOptions options)
    : options_(std::move(options)) {
  // A length of 0 or less still gives one cell, so the cursor has a place to stand.
  const std::size_t size = static_cast<std::size_t>(std::max(length, 1));
  cells_.assign(size, ' ');
  const std::string_view kept = text.substr(0, std::min(text.size(), size));
  std::copy(kept.begin(), kept.end(), cells_.begin());
  std::size_t end = kept.find_last_not_of(' ');
  const int after = end == std::string_view::npos ? 0 : static_cast<int>(end) + 1;
  // For "AB" in 5 cells the cursor starts at 2; "ABC" in 3 cells would give 3, so it is held at 2,
  // the last cell.
  position_ = std::min(after, Length() - 1);
}

char LineEditor::Upper(char c) const {
  if (options_.upper) return options_.upper(c);
  return AsciiUpper(c);
}

EditStep LineEditor::HandleKey(std::uint16_t key) {
  const int last = Length() - 1;
  switch (key) {
    case key::kEnter:
      return EditStep::kDone;
    case key::kEsc:
      return options_.allowEscape ? EditStep::kEscaped : EditStep::kContinue;
    case key::kCtrlX:
      return EditStep::kQuitKey;
    case key::kBackspace:
      if (position_ > 0) {
        cells_.erase(static_cast<std::size_t>(position_ - 1), 1);
        cells_.push_back(' ');
        --position_;
      }
      return EditStep::kContinue;
    case key::kDel:
      cells_.erase(static_cast<std::size_t>(position_), 1);
      cells_.push_back(' ');
      return EditStep::kContinue;
    case key::kLeft:
      if (position_ > 0) --position_;
      return EditStep::kContinue;
    case key::kRight:
      if (position_ < last) ++position_;
      return EditStep::kContinue;
    case key::kHome:
      position_ = 0;
      return EditStep::kContinue;
    case key::kEnd: {
      const std::size_t end = cells_.find_last_not_of(' ');
      const int after = end == std::string::npos ? 0 : static_cast<int>(end) + 1;
      position_ = std::min(after, last);
      return EditStep::kContinue;
    }
    default:
      break;
  }
  if (key >= 0x20 && key <= 0xFF) {
    char c = static_cast<char>(key);
    if (options_.upperCase) c = Upper(c);
    // Typing replaces the cell under the cursor; there is no insert mode. On the last cell the
    // cursor stays, and further characters replace that one.
    cells_[static_cast<std::size_t>(position_)] = c;
    if (position_ < last) ++position_;
  }
  return EditStep::kContinue;
}

std::string LineEditor::Shown(bool passwordMode) const {
  if (!passwordMode) return cells_;
  // Blanks typed inside a password are hidden too: only the free end shows.
  std::string shown = cells_;
  // Covers the cells up to the last non-blank: "A B" in 5 cells shows three password characters
  // and two blanks.
  std::fill_n(shown.begin(), Text().size(), kPasswordCharacter);
  return shown;
}

// Trailing blanks cannot be told from padding, so typed ones are dropped too; leading and inner
// ones stay.
std::string LineEditor::Text() const {
  const std::size_t end = cells_.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : cells_.substr(0, end + 1);
}

}  // namespace qm
