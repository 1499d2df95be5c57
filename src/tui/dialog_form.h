// The form of a Dialog with Multiple: text lines in a window and controls
// placed at coordinates inside it (input fields, check boxes, push buttons,
// fixed texts) that the user moves between with the keyboard. FormEditor is
// the key logic on the controls' values; RunForm draws the form, reads the
// keys and stores the values when the form closes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/prompts.h"

namespace qm {

enum class ControlKind : std::uint8_t {
  kNumber,     // input fields take their kind from their variable
  kDirectory,
  kString,
  kYesOrNo,
  kPushButton,
  kCheckBox,
  kWriteText,
};

// Where a control's column comes from.
enum class ControlPlacement : std::uint8_t { kAt, kCentre, kLeft, kRight };

inline constexpr int kInvalidNumberMessage = 88;  // "Invalid number.  Please enter again (digits only)."
inline constexpr int kFullPathMessage = 196;      // "Please choose a full path (include ":\")."
inline constexpr int kFieldLengthLimit = 80;
inline constexpr std::size_t kFieldValueLimit = 499;
inline constexpr std::uint8_t kCheckMark = 0x07;
inline constexpr std::uint8_t kFieldOverflowMark = 0x10;  // instead of "]" when the value is longer
inline constexpr std::uint8_t kShadowRight = 0xDC;
inline constexpr std::uint8_t kShadowBelow = 0xDF;
inline constexpr std::uint8_t kBlinkBlock = 0xFE;
inline constexpr std::uint32_t kBlinkMilliseconds = 150;
inline constexpr int kButtonFlashes = 5;
inline constexpr std::uint32_t kButtonFlashMilliseconds = 100;

struct DialogControl {
  ControlKind kind = ControlKind::kString;
  std::string text;  // the variable name, or the caption of a push button or fixed text
  ControlPlacement placement = ControlPlacement::kAt;
  int column = 1;  // 1-based inside the window (kAt)
  int row = 1;     // 1-based inside the window; -1: the middle row
  int length = 1;
  bool upperCase = false;
  bool locked = false;
  bool shadow = false;
  std::optional<std::uint16_t> attribute;  // its own attribute word

  // While the form runs.
  std::string value;
  std::string remembered;  // SynchronizeInputs: what follows the first field's value
  int position = 1;        // editing position, 1 to length
  int screenRow = 0;       // 0-based cell of its first character
  int screenColumn = 0;

  bool IsInputField() const { return kind <= ControlKind::kYesOrNo; }
  bool IsEditable() const { return IsInputField() || kind == ControlKind::kCheckBox; }
  bool Focusable() const { return kind != ControlKind::kWriteText && !locked; }
};

// Digits only, at least one, and no more than a Number variable holds.
bool IsDialogNumber(std::string_view text);

// The value a field stores: its text without trailing blanks.
std::string StoredValue(const DialogControl& control);

enum class FormStep : std::uint8_t {
  kContinue,
  kClosed,        // closed by a key on a field (Enter on a lone field, Ctrl-Enter)
  kButtonChosen,  // Enter on a push button
  kEscaped,       // Esc while escape is allowed
};

struct FormEditorHooks {
  std::function<void()> beep;
  std::function<char(char)> upper;
  // Shows why a value cannot stay (messages 88 and 196); true when it is valid.
  std::function<bool(const DialogControl&)> check;
  // Stores a field's value into its variable.
  std::function<void(const DialogControl&)> store;
  // Ctrl-X: the exit confirmation when exit is allowed.
  std::function<void()> quit;
};

class FormEditor {
 public:
  FormEditor(std::vector<DialogControl>& controls, bool synchronize, bool insertMode, bool allowEscape,
             char yesLetter, char noLetter, FormEditorHooks hooks);

  // Values from the variables are set by the caller; this remembers the
  // synchronised parts and puts each position after its value.
  void Start();
  FormStep HandleKey(std::uint16_t key);

  // The focused control, -1 when no control can take the focus.
  int Focus() const { return focus_; }
  bool InsertMode() const { return insert_; }
  // Overstrike is shown by the blinking block (YesOrNo fields always).
  bool Overstrike(const DialogControl& control) const;
  const std::vector<DialogControl>& Controls() const { return controls_; }

 private:
  int Next(int from) const;
  int Previous(int from) const;
  int FocusableCount() const;
  bool LeaveField(DialogControl& control);  // check, synchronise, store
  void Synchronise();
  void Beep() const;
  char Upper(char c) const;
  FormStep FieldKey(DialogControl& control, std::uint16_t key);
  FormStep ButtonKey(std::uint16_t key);
  void EditKey(DialogControl& control, std::uint16_t key);

  std::vector<DialogControl>& controls_;
  bool synchronize_;
  bool insert_;
  bool allowEscape_;
  char yes_;
  char no_;
  FormEditorHooks hooks_;
  int focus_ = -1;
  int firstField_ = -1;
};

struct FormRequest {
  std::vector<std::string> lines;
  std::vector<DialogControl> controls;
  int row = kCentred;
  int column = kCentred;
  std::uint16_t attribute = 0;
  bool synchronize = false;
  bool insertMode = true;
  // Blink the block by polling for keys; only where key-available sees typed keys.
  bool blinkWhileWaiting = false;
};

struct FormHooks {
  std::function<void()> beep;
  std::function<char(char)> upper;
  std::function<void(const DialogControl&)> store;
};

struct FormResult {
  bool opened = false;
  FormStep how = FormStep::kClosed;
  std::string button;  // the caption of the push button that closed it
};

// Opens the window, places and draws the controls, runs the keys until the
// form closes, stores every field and check box, and closes the window.
FormResult RunForm(Prompts& prompts, FormRequest& request, const FormHooks& hooks);

}  // namespace qm
