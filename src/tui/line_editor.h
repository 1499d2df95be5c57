// The line editor of the input box: a field of fixed length whose text is
// overwritten at an editing position, with the keys of the input box. It
// only edits; the input box draws the field and reads the keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

// The character a password field shows for every character typed.
inline constexpr char kPasswordCharacter = static_cast<char>(0xF9);

enum class EditStep : std::uint8_t {
  kContinue,  // the key was handled (or ignored); read the next one
  kDone,      // Enter: the text is final
  kEscaped,   // Esc while escape is allowed
  kQuitKey,   // Ctrl-X: the caller asks whether to quit, then goes on
};

struct LineEditorOptions {
  bool upperCase = false;
  bool allowEscape = false;
  // The upper case of a typed character; plain ASCII when empty.
  std::function<char(char)> upper;
};

class LineEditor {
 public:
  // A field of length characters (at least 1) holding text, cut to the
  // field and padded with blanks; the position starts after the text, at
  // most on the last cell.
  LineEditor(std::string_view text, int length, LineEditorOptions options);

  EditStep HandleKey(std::uint16_t key);

  // The field's cells as they stand (always length characters).
  const std::string& Cells() const { return cells_; }
  // The field as shown: in password mode every cell up to the last one
  // typed shows as F9h.
  std::string Shown(bool passwordMode) const;
  // The text without its trailing blanks.
  std::string Text() const;
  int Position() const { return position_; }
  int Length() const { return static_cast<int>(cells_.size()); }

 private:
  char Upper(char c) const;

  std::string cells_;
  int position_ = 0;
  LineEditorOptions options_;
};

}  // namespace qm
