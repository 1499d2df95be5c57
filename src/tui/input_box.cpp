/*
 * Shows a popup with a blank field and runs a line editor in it until Enter or Esc ends the input.
 * Each pass draws the editor's text, places the cursor and hands one key to the editor. The
 * destination supplies the starting text and is written again only when editing ends.
 */
#include "tui/input_box.h"

#include <algorithm>

#include "tui/attributes.h"
#include "tui/line_editor.h"

namespace qm {

bool InputBox(Prompts& prompts, const InputBoxRequest& request, std::string& destination) {
  WindowStack& windows = prompts.Windows();
  Screen& screen = prompts.GetScreen();
  const int length = std::max(request.length, 1);
  std::vector<std::string> lines = request.lines;
  lines.push_back(".c[" + std::string(static_cast<std::size_t>(length), ' ') + "]");
  lines.emplace_back();
  if (windows.OpenPopup(request.row, request.column, lines, prompts.StyleAttribute(request.style)) !=
      OpenResult::kOpened) {
    return false;
  }
  const std::optional<ScriptPosition> field = windows.InputFieldPosition();
  if (!field) {
    // The popup is already open here, so it must be closed before giving up.
    windows.ClosePopup();
    return false;
  }
  const std::uint8_t attribute = CellAttribute(windows.Top()->attribute);
  // Without a main frame the cell writes use a row and column one less than the field's, while the
  // cursor call takes the field's own.
  const int margin = screen.Settings().MainFramed() ? 0 : 1;
  const int fieldRow = field->row - margin;
  const int fieldColumn = field->column - margin;
  const bool cursorWasShown = screen.CursorShown();

  LineEditorOptions options;
  options.upperCase = request.upperCase;
  options.allowEscape = prompts.Settings().allowEscape;
  options.upper = request.upper;
  LineEditor editor(destination, length, std::move(options));
  for (;;) {
    // Drawn again on each pass, because a bound procedure or the quit handling may have run since
    // the last one.
    screen.Cells().WriteString(fieldRow, fieldColumn, editor.Shown(request.passwordMode), attribute);
    screen.MoveCursor(field->column + editor.Position(), field->row);
    screen.ShowCursor(true);
    const std::uint16_t key = prompts.Keys().ReadKey(false);
    if (key == 0) continue;  // a bound procedure ran; its screen is gone again
    const EditStep step = editor.HandleKey(key);
    if (step == EditStep::kQuitKey) {
      prompts.HandleQuitKey(key);
    } else if (step == EditStep::kDone) {
      destination = editor.Text();
      break;
    } else if (step == EditStep::kEscaped) {
      prompts.Settings().escaped = true;
      destination = std::string(1, kEscapedInput);
      break;
    }
  }
  windows.ClosePopup();
  screen.ShowCursor(cursorWasShown);
  return true;
}

}  // namespace qm
