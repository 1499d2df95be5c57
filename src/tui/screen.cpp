#include "tui/screen.h"

#include "machine/machine_facts.h"
#include "tui/allocate_zeroed.h"
#include "tui/attributes.h"

namespace qm {

namespace {

constexpr std::uint16_t kPlainAttribute = 0x0700;   // light grey on black
constexpr std::uint16_t kBrightAttribute = 0x0F00;  // bright white on black
constexpr std::uint8_t kHiddenCursorStart = 0x20;   // INT 10h 01h with CH = 20h hides the cursor
constexpr int kLastRow = kScreenRows - 1;
constexpr int kLastColumn = kScreenColumns - 1;

}  // namespace

DisplayKind DisplayKindFromFacts(const MachineFacts& facts, bool forceMonochrome) {
  DisplayKind kind;
  kind.monochrome = forceMonochrome || CrtcPort(facts.video) == 0x3B4;
  kind.cga = facts.video.adapter == VideoAdapter::kCga;
  return kind;
}

Screen::Screen(Machine& machine) : machine_(machine) {}

void Screen::InitWindows(const WindowStartup& startup) {
  if (uiReady_) return;  // once: a second call would save the installer's own screen as the user's
  DisplaySettings& s = settings_;
  s.kind = startup.kind;
  if (s.kind.monochrome) {
    s.screenAttribute = s.bottomLineAttribute = s.topLineAttribute = kPlainAttribute;
    s.attentionAttribute = s.popupAttribute = kPlainAttribute;
  }
  // Bright backgrounds instead of blinking (port 3D8h on a CGA, INT 10h 1003h elsewhere).
  machine_.SetBlink(false);
  // The screen and cursor as the user had them, for the exit.
  if (std::optional<std::vector<Cell>> saved = AllocateCells(kScreenRows * kScreenColumns)) {
    startCells_ = std::move(*saved);
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        startCells_[static_cast<std::size_t>(row * kScreenColumns + column)] = machine_.GetCell(row, column);
      }
    }
  }
  startCursorRow_ = machine_.Video().cursorRow;
  startCursorColumn_ = machine_.Video().cursorColumn;
  if (s.kind.monochrome) {
    s.popupAttribute = s.attentionAttribute = s.bottomLineAttribute = s.screenAttribute = kBrightAttribute;
  }
  if (s.kind.cga) {
    for (std::uint16_t* attribute : {&s.screenAttribute, &s.bottomLineAttribute, &s.topLineAttribute,
                                     &s.attentionAttribute, &s.popupAttribute, &s.shadowAttribute}) {
      *attribute &= 0x7FFF;
    }
  }
  // ANSI probe: a driver moves the cursor on "ESC[9;9H". Without one the
  // sequence would reach the host console as it stands, so it is written
  // only where a driver can take it; the answer is the same.
  machine_.SetCursorPosition(0, 0);
  if (machine_.AnsiDriver()) machine_.ConsoleWrite("\033[9;9H");
  ansiDetected_ = machine_.Video().cursorRow > 3;
  if (!startup.delayScreenDraw) DrawBackground();
  if (startup.prepareCriticalErrorBox) startup.prepareCriticalErrorBox();
  uiReady_ = true;
  if (startup.uiReady) startup.uiReady();
}

void Screen::DrawBackground() {
  const std::uint8_t attribute = CellAttribute(settings_.screenAttribute);
  for (int row = 0; row < kScreenRows; ++row) {
    cells_.Fill(row, 0, kScreenColumns, settings_.backgroundCharacter, attribute);
  }
  DrawMainFrame();
  MoveCursor(1, 1);
  screenDrawn_ = true;
}

void Screen::DrawMainFrame() {
  BorderCharacters frame = BorderCharactersFor(settings_.mainBorder);
  if (!settings_.MainFramed()) {
    const std::uint8_t c = settings_.backgroundCharacter;
    frame = {c, c, c, c, c, c};
  }
  const std::uint8_t attribute = CellAttribute(settings_.screenAttribute);
  cells_.Fill(0, 1, kScreenColumns - 2, frame.horizontal, attribute);
  cells_.Fill(kLastRow, 1, kScreenColumns - 2, frame.horizontal, attribute);
  cells_.FillColumn(1, 0, kScreenRows - 2, frame.vertical, attribute);
  cells_.FillColumn(0, kLastColumn, kScreenRows - 1, frame.vertical, attribute);
  cells_.Fill(0, 0, 1, frame.topLeft, attribute);
  cells_.Fill(0, kLastColumn, 1, frame.topRight, attribute);
  cells_.Fill(kLastRow, 0, 1, frame.bottomLeft, attribute);
  cells_.Fill(kLastRow, kLastColumn, 1, frame.bottomRight, attribute);
  auto line = [this](int row, const std::string& text, std::uint16_t lineAttribute) {
    if (text.empty()) return;
    const int column = (kScreenColumns - static_cast<int>(text.size())) / 2;
    cells_.WriteString(row, column, text, CellAttribute(lineAttribute));
  };
  line(0, settings_.topLine, settings_.topLineAttribute);
  line(kLastRow, settings_.bottomLine, settings_.bottomLineAttribute);
}

void Screen::MoveCursor(int column, int row) {
  const int offset = settings_.MainFramed() ? 0 : 1;
  machine_.SetCursorPosition(row - offset, column - offset);
}

int Screen::CursorColumn() const { return ScriptColumnOf(machine_.Video().cursorColumn); }

int Screen::CursorRow() const { return ScriptRowOf(machine_.Video().cursorRow); }

void Screen::ShowCursor(bool on) {
  if (!cursorShapeKept_) {  // INT 10h 03h, once
    cursorStartLine_ = machine_.Video().cursorStartLine;
    cursorEndLine_ = machine_.Video().cursorEndLine;
    cursorShapeKept_ = true;
  }
  if (on) {
    machine_.SetCursorShape(cursorStartLine_, cursorEndLine_);
  } else {
    machine_.SetCursorShape(kHiddenCursorStart, cursorEndLine_);
  }
  cursorShown_ = on;
}

void Screen::RestoreScreenAtExit(bool clearScreenOnExit) {
  if (restoredAtExit_) return;
  restoredAtExit_ = true;
  machine_.FlushKeys();
  if (screenDrawn_) {
    ShowCursor(false);
    if (clearScreenOnExit) {
      for (int row = 0; row < kScreenRows; ++row) cells_.Fill(row, 0, kScreenColumns, ' ', CellAttribute(kPlainAttribute));
      machine_.SetCursorPosition(0, 0);
    } else {
      machine_.SetCursorPosition(startCursorRow_, startCursorColumn_);
      if (!startCells_.empty()) {
        for (int row = 0; row < kScreenRows; ++row) {
          cells_.WriteCells(row, 0,
                            std::span<const Cell>(startCells_).subspan(static_cast<std::size_t>(row * kScreenColumns),
                                                                       kScreenColumns));
        }
        // The terminal may show its own copy of this screen (the shell's output) instead.
        machine_.MarkUsersScreen();
      }
    }
  }
  if (uiReady_) machine_.SetBlink(true);
  // The start-up hides the cursor before the window system starts: a run
  // that ends before then shows it again too.
  if (uiReady_ || !cursorShown_) ShowCursor(true);
}

ScreenSnapshot Screen::Save() const {
  ScreenSnapshot snapshot;
  snapshot.cells.assign(machine_.Video().cells.begin(), machine_.Video().cells.end());
  snapshot.settings = settings_;
  snapshot.cursorShown = cursorShown_;
  snapshot.cursorRow = machine_.Video().cursorRow;
  snapshot.cursorColumn = machine_.Video().cursorColumn;
  return snapshot;
}

void Screen::Restore(const ScreenSnapshot& snapshot) {
  settings_ = snapshot.settings;
  if (snapshot.cells.size() == static_cast<std::size_t>(kScreenRows * kScreenColumns)) {
    for (int row = 0; row < kScreenRows; ++row) {
      cells_.WriteCells(row, 0,
                        std::span<const Cell>(snapshot.cells).subspan(static_cast<std::size_t>(row * kScreenColumns),
                                                                      kScreenColumns));
    }
  }
  machine_.SetCursorPosition(snapshot.cursorRow, snapshot.cursorColumn);
  ShowCursor(snapshot.cursorShown);
}

std::optional<std::vector<Cell>> Screen::AllocateCells(std::size_t count) {
  std::optional<std::vector<Cell>> block = AllocateZeroedCells(machine_, count);
  if (!block && hooks_.outOfMemory) hooks_.outOfMemory();
  return block;
}

}  // namespace qm
