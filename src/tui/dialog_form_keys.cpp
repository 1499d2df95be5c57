// The keys of a form: focus moves, value checks, synchronised fields and
// the editing of the focused field.
#include <algorithm>
#include <cstdint>

#include "base/ascii_text.h"
#include "machine/presenter.h"
#include "tui/dialog_form.h"

namespace qm {

// Runs the keyboard of a form over its list of controls. Start comes first: it places the cursor
// in each control and picks the focus, by which HandleKey then sends a key to ButtonKey or
// FieldKey; FieldKey passes what neither moves nor closes to EditKey. Enter, Tab and Down leave a
// field through LeaveField, which checks the value, spreads it to the synchronised fields and
// stores it. Control indexes run from 0 with -1 for none, while cursor positions run from 1.
bool IsDialogNumber(std::string_view text) {
  if (text.empty()) return false;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is:
    // 2147483647 passes, 2147483648 stops here.
    if (value > INT32_MAX) return false;
  }
  return true;
}

// Drops trailing blanks only: " A B  " gives " A B", and blanks alone give an empty string.
std::string StoredValue(const DialogControl& control) {
  const std::size_t end = control.value.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : control.value.substr(0, end + 1);
}

FormEditor::FormEditor(std::vector<DialogControl>& controls, bool synchronize, bool insertMode, bool allowEscape,
                       char yesLetter, char noLetter, FormEditorHooks hooks)
    : controls_(controls),
      synchronize_(synchronize),
      insert_(insertMode),
      allowEscape_(allowEscape),
      yes_(yesLetter),
      no_(noLetter),
      hooks_(std::move(hooks)) {}

void FormEditor::Start() {
  focus_ = -1;
  firstField_ = -1;
  for (int i = 0; i < static_cast<int>(controls_.size()); ++i) {
    DialogControl& control = controls_[static_cast<std::size_t>(i)];
    if (control.kind == ControlKind::kPushButton) control.value = control.text;
    const int after = static_cast<int>(StoredValue(control).size()) + 1;
    // One past the last non-blank, but inside the field: with length 8, "AB" gives 3 and a full
    // value gives 9, cut to 8. The inner max keeps the upper bound from falling below 1, as
    // std::clamp needs.
    control.position = std::clamp(after, 1, std::max(control.length, 1));
    if (focus_ < 0 && control.Focusable()) focus_ = i;
    if (firstField_ < 0 && control.IsInputField()) firstField_ = i;
  }
  if (!synchronize_ || firstField_ < 0) return;
  const std::string& first = controls_[static_cast<std::size_t>(firstField_)].value;
  for (int i = firstField_ + 1; i < static_cast<int>(controls_.size()); ++i) {
    DialogControl& control = controls_[static_cast<std::size_t>(i)];
    if (!control.IsInputField()) continue;
    std::size_t common = 0;
    while (common < first.size() && common < control.value.size() && first[common] == control.value[common]) ++common;
    // The part after the prefix shared with the first field is kept for Synchronise. With "C:\APP"
    // first, "C:\APP\DATA" shares 6 characters and leaves "\\DATA"; the doubled backslash is
    // folded when the value is rebuilt.
    control.remembered = "\\" + control.value.substr(common);
  }
}

// A one-cell field overstrikes even in insert mode, because EditKey inserts only where a cell
// follows the cursor.
bool FormEditor::Overstrike(const DialogControl& control) const {
  return control.IsInputField() && (!insert_ || control.kind == ControlKind::kYesOrNo || control.length <= 1);
}

// Does not wrap: -1 means that no focusable control follows. Tab wraps by calling Next(-1), which
// searches from index 0.
int FormEditor::Next(int from) const {
  const int count = static_cast<int>(controls_.size());
  for (int i = from + 1; i < count; ++i) {
    if (controls_[static_cast<std::size_t>(i)].Focusable()) return i;
  }
  return -1;
}

int FormEditor::Previous(int from) const {
  for (int i = from - 1; i >= 0; --i) {
    if (controls_[static_cast<std::size_t>(i)].Focusable()) return i;
  }
  return -1;
}

int FormEditor::FocusableCount() const {
  return static_cast<int>(std::count_if(controls_.begin(), controls_.end(),
                                        [](const DialogControl& c) { return c.Focusable(); }));
}

void FormEditor::Beep() const {
  if (hooks_.beep) hooks_.beep();
}

char FormEditor::Upper(char c) const {
  if (hooks_.upper) return hooks_.upper(c);
  return AsciiUpper(c);
}

void FormEditor::Synchronise() {
  const std::string first = StoredValue(controls_[static_cast<std::size_t>(firstField_)]);
  for (int i = 0; i < static_cast<int>(controls_.size()); ++i) {
    DialogControl& control = controls_[static_cast<std::size_t>(i)];
    // Only text fields take a path-like value; a Number or Yes/No field keeps
    // its own, which could not be stored otherwise.
    const bool text = control.kind == ControlKind::kString || control.kind == ControlKind::kDirectory;
    if (i == firstField_ || !text || control.locked) continue;
    std::string joined = first + control.remembered;
    std::string value;
    for (char c : joined) {
      // If the first field is now "D:\NEW", joining "\\DATA" gives "D:\NEW\DATA": a backslash
      // after another is skipped, and blanks are dropped wherever they stand.
      if (c == ' ') continue;
      if (c == '\\' && !value.empty() && value.back() == '\\') continue;
      value.push_back(c);
    }
    if (value.size() > kFieldValueLimit) value.resize(kFieldValueLimit);
    control.value = std::move(value);
    control.position = std::clamp(static_cast<int>(control.value.size()) + 1, 1, std::max(control.length, 1));
  }
}

// False means the check refused the value: nothing is synchronised or stored, and the callers keep
// the focus. The check must stay first, or a refused value would spread to other fields.
bool FormEditor::LeaveField(DialogControl& control) {
  if (hooks_.check && !hooks_.check(control)) return false;
  if (synchronize_ && focus_ == firstField_) Synchronise();
  if (hooks_.store) hooks_.store(control);
  return true;
}

FormStep FormEditor::HandleKey(std::uint16_t key) {
  // Ctrl+X and Esc come before the focus test, so they also work in a form where nothing can take
  // the focus.
  if (key == key::kCtrlX) {
    if (hooks_.quit) hooks_.quit();
    return FormStep::kContinue;
  }
  if (key == key::kEsc) return allowEscape_ ? FormStep::kEscaped : FormStep::kContinue;
  if (focus_ < 0) {
    // Nothing can take the focus: Enter leaves the form.
    return key == key::kEnter || key == key::kCtrlEnter ? FormStep::kClosed : FormStep::kContinue;
  }
  DialogControl& control = controls_[static_cast<std::size_t>(focus_)];
  if (control.kind == ControlKind::kPushButton) return ButtonKey(key);
  return FieldKey(control, key);
}

FormStep FormEditor::ButtonKey(std::uint16_t key) {
  switch (key) {
    case key::kEnter:
    case key::kCtrlEnter:
      return FormStep::kButtonChosen;
    case key::kTab: {
      const int next = Next(focus_);
      focus_ = next >= 0 ? next : Next(-1);
      return FormStep::kContinue;
    }
    case key::kDown: {
      const int next = Next(focus_);
      if (next < 0) Beep();
      else focus_ = next;
      return FormStep::kContinue;
    }
    case key::kUp: {
      const int previous = Previous(focus_);
      if (previous < 0) Beep();
      else focus_ = previous;
      return FormStep::kContinue;
    }
    default:
      Beep();
      return FormStep::kContinue;
  }
}

FormStep FormEditor::FieldKey(DialogControl& control, std::uint16_t key) {
  switch (key) {
    case key::kEnter:
      // With one focusable control there is nowhere to move, so Enter closes the form once the
      // check passes. The store hook is not called on this path; the value stays in the control.
      if (FocusableCount() == 1) {
        if (hooks_.check && !hooks_.check(control)) return FormStep::kContinue;
        return FormStep::kClosed;
      }
      [[fallthrough]];
    case key::kTab: {
      if (!LeaveField(control)) return FormStep::kContinue;
      const int next = Next(focus_);
      focus_ = next >= 0 ? next : Next(-1);
      return FormStep::kContinue;
    }
    case key::kDown: {
      if (!LeaveField(control)) return FormStep::kContinue;
      const int next = Next(focus_);
      if (next < 0) Beep();
      else focus_ = next;
      return FormStep::kContinue;
    }
    case key::kUp: {
      // Unlike LeaveField, moving up does not synchronise, so leaving the first input field this
      // way keeps the others as they are.
      if (hooks_.check && !hooks_.check(control)) return FormStep::kContinue;
      if (hooks_.store) hooks_.store(control);
      const int previous = Previous(focus_);
      if (previous < 0) Beep();
      else focus_ = previous;
      return FormStep::kContinue;
    }
    case key::kCtrlEnter:
      if (hooks_.check && !hooks_.check(control)) return FormStep::kContinue;
      return FormStep::kClosed;
    default:
      EditKey(control, key);
      return FormStep::kContinue;
  }
}

// The cursor may stand beyond the end of value, since Right stops at the field length and not at
// the text. An index into value therefore needs a size test or padding first.
void FormEditor::EditKey(DialogControl& control, std::uint16_t key) {
  const int length = std::max(control.length, 1);
  std::string& value = control.value;
  int& position = control.position;
  // A check box and a Yes/No field always hold the Yes or the No letter:
  // there is nothing to delete in them (an empty one could not be stored).
  const bool checkBox = control.kind == ControlKind::kCheckBox;
  const bool letterOnly = checkBox || control.kind == ControlKind::kYesOrNo;
  switch (key) {
    case key::kHome:
      position = 1;
      return;
    case key::kEnd:
      position = std::clamp(static_cast<int>(StoredValue(control).size()) + 1, 1, length);
      return;
    case key::kLeft:
      if (position > 1) --position;
      else Beep();
      return;
    case key::kRight:
      if (position < length) ++position;
      else Beep();
      return;
    case key::kIns:
      if (checkBox || length <= 1 || control.kind == ControlKind::kYesOrNo) Beep();
      else insert_ = !insert_;
      return;
    case key::kBackspace:
      // The character before the cursor has index position - 2: for "AB" at position 3 that is 1,
      // the B. At position 4 the index 2 is past the text, so it beeps.
      if (letterOnly || position <= 1 || static_cast<std::size_t>(position - 2) >= value.size()) {
        Beep();
        return;
      }
      value.erase(static_cast<std::size_t>(position - 2), 1);
      --position;
      return;
    case key::kDel:
      if (letterOnly || static_cast<std::size_t>(position - 1) >= value.size()) {
        Beep();
        return;
      }
      value.erase(static_cast<std::size_t>(position - 1), 1);
      return;
    default:
      break;
  }
  if (key < 0x20 || key > 0xFF) {
    Beep();
    return;
  }
  char c = static_cast<char>(key);
  if (checkBox) {
    // Space flips the letter; an empty value counts as not Yes and becomes Yes. Other characters
    // are ignored without a beep.
    if (key == key::kSpace) value = std::string(1, Upper(value.empty() ? ' ' : value[0]) == Upper(yes_) ? no_ : yes_);
    return;
  }
  if (control.upperCase) c = Upper(c);
  const std::size_t at = static_cast<std::size_t>(position - 1);
  if (control.kind == ControlKind::kYesOrNo) {
    if (Upper(c) != Upper(yes_) && Upper(c) != Upper(no_)) {
      Beep();
      return;
    }
    c = Upper(c) == Upper(yes_) ? yes_ : no_;
  }
  if (!Overstrike(control)) {
    if (position >= length || value.size() >= kFieldValueLimit) {
      Beep();
      return;
    }
    // A gap between text and cursor is filled with blanks: "AB" with X typed at position 5 becomes
    // "AB  X".
    if (value.size() < at) value.resize(at, ' ');
    value.insert(at, 1, c);
  } else {
    if (value.size() <= at) value.resize(at + 1, ' ');
    value[at] = c;
  }
  // On the last cell the cursor stays, so the next overstruck character replaces this one.
  if (position < length && length > 1) ++position;
}

}  // namespace qm
