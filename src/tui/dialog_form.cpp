// Drawing and running a form: the window, the controls at their cells, the
// cursor or the blinking block, the key loop and the closing.
#include <algorithm>

#include "tui/attributes.h"
#include "tui/dialog_form.h"
#include "values/full_path.h"

namespace qm {
namespace {

// Light grey in the foreground nibble, without the bright bit.
constexpr std::uint8_t kGreyForeground = 0x07;

// Screen cells of each control from its position inside the window.
void PlaceControls(std::vector<DialogControl>& controls, const PopupWindow& window) {
  // With the window at column 20, control column 1 lands on screen column 21 when framed and 22
  // when not.
  const int extra = window.framed ? 0 : 1;
  for (DialogControl& control : controls) {
    switch (control.placement) {
      case ControlPlacement::kAt:
        control.screenColumn = window.column + control.column + extra;
        break;
      case ControlPlacement::kCentre:
        // Both halves round down: a framed window at 20, 40 wide, puts a control of length 10 at
        // 20 + 20 - 5 = 35.
        control.screenColumn = window.column + extra + window.width / 2 - control.length / 2;
        break;
      case ControlPlacement::kLeft:
        control.screenColumn = window.column + extra + 2;
        break;
      case ControlPlacement::kRight:
        // A shadow takes one more cell on the right, so the control moves left by one: in that
        // same window it starts at 48 without a shadow and at 47 with one.
        control.screenColumn = window.column + extra + window.width + (control.shadow ? 0 : 1) - control.length - 3;
        break;
    }
    control.screenRow = control.row < 0 ? window.row + extra + window.height / 2 : window.row + control.row + extra;
  }
}

// Draws the form from the editor's current state. It holds references to the prompts and the
// editor, so both must outlive it, and keeps no copy of values or focus that could go stale.
class FormView {
 public:
  FormView(Prompts& prompts, const FormEditor& editor, std::uint16_t windowAttribute)
      : prompts_(prompts), editor_(editor), windowAttribute_(windowAttribute) {}

  std::uint8_t AttributeOf(const DialogControl& control) const {
    return CellAttribute(control.attribute.value_or(prompts_.GetScreen().Settings().popupAttribute));
  }
  static std::uint8_t Dimmed(std::uint8_t attribute) {
    // Only the foreground changes: 1Fh becomes 17h.
    return static_cast<std::uint8_t>((attribute & 0xF0) | kGreyForeground);
  }

  void DrawButton(const DialogControl& control, std::uint8_t attribute) {
    CellWriter& cells = prompts_.GetScreen().Cells();
    cells.WriteString(control.screenRow, control.screenColumn, control.text, attribute);
    if (!control.shadow) return;
    // The shadow keeps the window's background and has a black foreground, so a window attribute
    // of 1F00h gives 10h.
    const std::uint8_t shadow = static_cast<std::uint8_t>(CellAttribute(windowAttribute_) & 0xF0);
    const int length = static_cast<int>(control.text.size());
    cells.Fill(control.screenRow, control.screenColumn + length, 1, kShadowRight, shadow);
    // The lower shadow is shifted right by one. A 6-character caption at column 10 has its right
    // shadow at 16 and the lower one from 11 to 16, which closes the corner.
    cells.Fill(control.screenRow + 1, control.screenColumn + 1, length, kShadowBelow, shadow);
  }

  void Draw() {
    Screen& screen = prompts_.GetScreen();
    CellWriter& cells = screen.Cells();
    const std::vector<DialogControl>& controls = editor_.Controls();
    for (int i = 0; i < static_cast<int>(controls.size()); ++i) {
      const DialogControl& control = controls[static_cast<std::size_t>(i)];
      const std::uint8_t attribute = AttributeOf(control);
      switch (control.kind) {
        case ControlKind::kWriteText:
          cells.WriteString(control.screenRow, control.screenColumn, control.text, attribute);
          break;
        case ControlKind::kPushButton:
          // The full attribute marks the focused button; the others are dimmed, since a focused
          // button shows no cursor.
          DrawButton(control, i == editor_.Focus() ? attribute : Dimmed(attribute));
          break;
        case ControlKind::kCheckBox: {
          // An empty value counts as unchecked, and testing for it first keeps the index valid.
          const bool yes = !control.value.empty() && control.value[0] == prompts_.Catalog().YesLetter();
          std::string box = "( )";
          if (yes) box[1] = static_cast<char>(kCheckMark);
          cells.WriteString(control.screenRow, control.screenColumn, box, attribute);
          break;
        }
        default: {
          // Treats a length below 1 as 1, so the field has at least one cell between its brackets.
          const std::size_t length = static_cast<std::size_t>(std::max(control.length, 1));
          std::string field = "[" + control.value.substr(0, std::min(length, control.value.size()));
          // Pads to the full width so that characters left from a longer value are overwritten.
          // With length 5, "AB" gives "[AB   ]", and "ABCDEFG" gives "[ABCDE" followed by the
          // overflow mark.
          field.resize(length + 1, ' ');
          field.push_back(control.value.size() > length ? static_cast<char>(kFieldOverflowMark) : ']');
          cells.WriteString(control.screenRow, control.screenColumn, field, attribute);
          break;
        }
      }
    }
    const int focus = editor_.Focus();
    // The test for a negative focus must come first, as it guards the index.
    if (focus < 0 || controls[static_cast<std::size_t>(focus)].kind == ControlKind::kPushButton) {
      screen.ShowCursor(false);
      return;
    }
    const DialogControl& focused = controls[static_cast<std::size_t>(focus)];
    // Screen cells are converted to script coordinates first, and the column is passed before the
    // row.
    screen.MoveCursor(screen.ScriptColumnOf(CursorColumn(focused)), screen.ScriptRowOf(focused.screenRow));
    screen.ShowCursor(true);
  }

  // The opening bracket sits at screenColumn, so position 1 is the first character: a field at
  // column 10 has it at 11.
  static int CursorColumn(const DialogControl& control) { return control.screenColumn + control.position; }

  void FlashButton(const DialogControl& control) {
    Machine& machine = prompts_.GetScreen().GetMachine();
    const std::uint8_t attribute = AttributeOf(control);
    // Five rounds of two 100 ms waits hold the form for about a second and leave the button
    // dimmed.
    for (int i = 0; i < kButtonFlashes; ++i) {
      DrawButton(control, attribute);
      machine.Present();
      machine.WaitMilliseconds(kButtonFlashMilliseconds);
      DrawButton(control, Dimmed(attribute));
      machine.Present();
      machine.WaitMilliseconds(kButtonFlashMilliseconds);
    }
  }

 private:
  Prompts& prompts_;
  const FormEditor& editor_;
  std::uint16_t windowAttribute_;
};

// Waits for a key; a focused field in overstrike mode shows the block in its
// cursor cell meanwhile, alternating with the character when keys can be
// polled for, standing still otherwise.
std::uint16_t WaitForKey(Prompts& prompts, const FormEditor& editor, bool blink) {
  const int focus = editor.Focus();
  // Focus -1 becomes a null pointer here, so the control list is not indexed without a focus.
  const DialogControl* focused = focus < 0 ? nullptr : &editor.Controls()[static_cast<std::size_t>(focus)];
  if (focused == nullptr || !editor.Overstrike(*focused)) return prompts.Keys().ReadKey(false);
  Screen& screen = prompts.GetScreen();
  Machine& machine = screen.GetMachine();
  const int row = focused->screenRow;
  const int column = FormView::CursorColumn(*focused);
  const std::vector<Cell> saved = screen.Cells().Read(row, column, 1);
  if (saved.empty()) return prompts.Keys().ReadKey(false);
  const Cell original = saved.front();
  // The block keeps the cell's own attribute; only the character is swapped.
  Cell block = original;
  block.character = kBlinkBlock;
  bool shown = true;
  if (blink) {
    // The block shows first, then the two alternate every 150 ms. A key pressed during a wait is
    // noticed when that wait ends.
    while (!prompts.Keys().KeyAvailable()) {
      const Cell cell = shown ? block : original;
      screen.Cells().WriteCells(row, column, std::span<const Cell>(&cell, 1));
      machine.Present();
      machine.WaitMilliseconds(kBlinkMilliseconds);
      shown = !shown;
    }
  } else {
    screen.Cells().WriteCells(row, column, std::span<const Cell>(&block, 1));
  }
  const std::uint16_t key = prompts.Keys().ReadKey(false);
  // Puts the character back whichever phase the blinking stopped in, before the caller acts on the
  // key.
  screen.Cells().WriteCells(row, column, std::span<const Cell>(&original, 1));
  return key;
}

}  // namespace

// Runs the form from opening to closing. The editor works directly on request.controls, so values
// and screen positions change in the caller's request, and the vector must not be replaced while
// the form runs. If the window does not open, the result says so and nothing is stored.
FormResult RunForm(Prompts& prompts, FormRequest& request, const FormHooks& hooks) {
  FormResult result;
  WindowStack& windows = prompts.Windows();
  Screen& screen = prompts.GetScreen();
  if (windows.OpenPopup(request.row, request.column, request.lines, request.attribute) != OpenResult::kOpened) {
    return result;
  }
  result.opened = true;
  // Placement needs the size and frame of the window just opened, so it must follow OpenPopup and
  // precede the first Draw.
  PlaceControls(request.controls, *windows.Top());

  FormEditorHooks editorHooks;
  editorHooks.beep = hooks.beep;
  editorHooks.upper = hooks.upper;
  editorHooks.store = hooks.store;
  editorHooks.quit = [&prompts] { prompts.HandleQuitKey(key::kCtrlX); };
  editorHooks.check = [&prompts](const DialogControl& control) {
    // Checks what would be stored, without trailing blanks: "12  " is tested as "12". An empty
    // Number field fails, since at least one digit is required.
    const std::string value = StoredValue(control);
    int message = 0;
    if (control.kind == ControlKind::kNumber && !IsDialogNumber(value)) message = kInvalidNumberMessage;
    if (control.kind == ControlKind::kDirectory && !IsValidFullPath(value)) message = kFullPathMessage;
    // Kinds other than Number and Directory leave message at 0 and pass unchecked.
    if (message == 0) return true;
    prompts.ShowPressKeyBox(kCentred, kCentred, "ATTN",
                            prompts.Catalog().GetMessageLines(message, MessageWidth(prompts.GetScreen().Settings().BordersShown())));
    return false;
  };
  FormEditor editor(request.controls, request.synchronize, request.insertMode, prompts.Settings().allowEscape,
                    prompts.Catalog().YesLetter(), prompts.Catalog().NoLetter(), std::move(editorHooks));
  // Start sets the focus and editing positions that Draw and WaitForKey read, so it comes before
  // the loop.
  editor.Start();
  FormView view(prompts, editor, windows.Top()->attribute);
  for (;;) {
    // Everything is redrawn before each wait, so a change to any control's value shows, not just
    // the focused one's.
    view.Draw();
    const std::uint16_t key = WaitForKey(prompts, editor, request.blinkWhileWaiting);
    if (key == 0) continue;  // a bound procedure ran
    const FormStep step = editor.HandleKey(key);
    if (step == FormStep::kContinue) continue;
    result.how = step;
    if (step == FormStep::kButtonChosen) {
      const DialogControl& button = request.controls[static_cast<std::size_t>(editor.Focus())];
      result.button = button.text;
      // The flash has to come before ClosePopup, while the button is still on the screen.
      view.FlashButton(button);
    }
    // Recorded in the shared settings as well as in the result.
    if (step == FormStep::kEscaped) prompts.Settings().escaped = true;
    break;
  }
  screen.ShowCursor(false);
  // Every way of closing passes here, Esc included, so the current values are stored in each case.
  // Locked fields are stored too, as IsEditable does not look at the lock.
  if (hooks.store) {
    for (const DialogControl& control : request.controls) {
      if (control.IsEditable()) hooks.store(control);
    }
  }
  windows.ClosePopup();
  screen.ShowCursor(false);
  return result;
}

}  // namespace qm
