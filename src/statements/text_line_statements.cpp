/*
 * Writes one line of text on the cursor's row for four statements that differ only in the starting
 * column. Each passes its kind to WriteTextLine, which gets the cut text and its column from
 * PlaceTextLine, writes the cells and presents the screen. PlaceTextLine works from its arguments
 * alone and touches no screen.
 */
#include "statements/text_line_statements.h"

#include "run/installer.h"
#include "run/user_interface.h"
#include "tui/screen.h"

namespace qm {
namespace {

constexpr std::string_view kCutMark = "...";

void WriteTextLine(Installer& installer, TextLineKind kind) {
  const InterpreterState& state = installer.interpreterState;
  // Without an argument the row stays as it is.
  if (!state.HasArgument(1)) return;
  Screen& screen = installer.ui.screen;
  // The colour is the high byte of screenAttribute, hence the shift by 8 below.
  const DisplaySettings& settings = screen.Settings();
  Machine& machine = installer.machine;
  const VideoMemory& video = machine.Video();
  TextLinePlacement placed = PlaceTextLine(kind, state.Argument(1), settings.MainFramed(), video.cursorColumn);
  // The cells are written within the cursor's row: a .T line stops at the
  // row's last column instead of running on into the next row.
  screen.Cells().WriteString(video.cursorRow, placed.column, placed.text,
                             static_cast<std::uint8_t>(settings.screenAttribute >> 8));
  machine.Present();
}

}  // namespace

TextLinePlacement PlaceTextLine(TextLineKind kind, std::string_view text, bool framed, int cursorColumn) {
  TextLinePlacement placed;
  // The frame takes one column on each side, which leaves 78 of 80.
  const std::size_t limit = framed ? 78 : 80;
  if (text.size() > limit) {
    // A cut line ends up shorter than the limit: 81 characters become 72 and the mark, 75 in all,
    // or 70 and the mark in a frame.
    placed.text = std::string(text.substr(0, framed ? 70 : 72));
    placed.text += kCutMark;
  } else {
    placed.text = std::string(text);
  }
  const int length = static_cast<int>(placed.text.size());
  switch (kind) {
    // Ten characters start at column 35; an odd length leaves the spare column on the right.
    case TextLineKind::kCentre: placed.column = (kScreenColumns - length) / 2; break;
    case TextLineKind::kLeft: placed.column = framed ? 1 : 0; break;
    // The frame's own column stays free: ten characters fill columns 69 to 78 in a frame and 70 to
    // 79 without one.
    case TextLineKind::kRight: placed.column = (framed ? kScreenColumns - 1 : kScreenColumns) - length; break;
    case TextLineKind::kAtCursor: placed.column = cursorColumn; break;
  }
  return placed;
}

void CentreLineStatement(Installer& installer) { WriteTextLine(installer, TextLineKind::kCentre); }
void LeftLineStatement(Installer& installer) { WriteTextLine(installer, TextLineKind::kLeft); }
void RightLineStatement(Installer& installer) { WriteTextLine(installer, TextLineKind::kRight); }
void CursorLineStatement(Installer& installer) { WriteTextLine(installer, TextLineKind::kAtCursor); }

void RegisterTextLineStatements(StatementTable& table) {
  table.Register(op::kCentreLine, CentreLineStatement);
  table.Register(op::kLeftLine, LeftLineStatement);
  table.Register(op::kRightLine, RightLineStatement);
  table.Register(op::kCursorLine, CursorLineStatement);
}

}  // namespace qm
