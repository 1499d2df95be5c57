/*
 * Draws runs of cells by sending each one through Put, which drops cells off the screen and, in
 * the BIOS form, moves the cursor first. The public writers open a CursorKeeper before their loop,
 * so the cursor returns once per run and not once per cell. The attribute changers read a cell,
 * replace its attribute and write it back.
 */
#include "tui/cell_writer.h"

#include "tui/attributes.h"

namespace qm {

bool OnScreen(int row, int column) {
  return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns;
}

// Takes the cursor position on construction and sets it again on destruction, so early loop exits
// are covered too. The direct-video switch is read once here, which ties the restore to the form
// in use when the run began.
struct CellWriter::CursorKeeper {
  explicit CursorKeeper(CellWriter& writer)
      : writer_(writer),
        active_(!writer.directVideo_),
        row_(writer.machine_.Video().cursorRow),
        column_(writer.machine_.Video().cursorColumn) {}
  ~CursorKeeper() {
    if (active_) writer_.machine_.SetCursorPosition(row_, column_);
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

  CellWriter& writer_;
  bool active_;
  int row_;
  int column_;
};

void CellWriter::Put(int row, int column, Cell cell) {
  // This check lets a run start left of the screen: Fill at column -2 with count 5 writes columns
  // 0 to 2.
  if (!OnScreen(row, column)) return;
  if (!directVideo_) machine_.SetCursorPosition(row, column);  // INT 10h 02h, then 09h
  machine_.PutCell(row, column, cell);
}

void CellWriter::Fill(int row, int column, int count, std::uint8_t character, std::uint8_t attribute) {
  CursorKeeper keeper(*this);
  for (int i = 0; i < count && column + i < kScreenColumns; ++i) Put(row, column + i, {character, attribute});
}

void CellWriter::FillColumn(int row, int column, int count, std::uint8_t character, std::uint8_t attribute) {
  CursorKeeper keeper(*this);
  for (int i = 0; i < count && row + i < kScreenRows; ++i) Put(row + i, column, {character, attribute});
}

void CellWriter::WriteString(int row, int column, std::string_view text, std::uint8_t attribute) {
  CursorKeeper keeper(*this);
  // The whole text is searched before drawing, because a mark at the end also dims the characters
  // before it.
  const bool grey = text.find(static_cast<char>(kGreyTextMark)) != std::string_view::npos;
  // The grey helper works on words, so the byte goes up and back: 1Fh, 1F00h, 1700h, 17h.
  const std::uint8_t dimmed = CellAttribute(GreyAttribute(AttributeWord(attribute)));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int at = column + static_cast<int>(i);
    if (at >= kScreenColumns) break;
    const auto character = static_cast<std::uint8_t>(text[i]);
    const bool boxDrawing = character >= 0xB0 && character <= 0xDF;
    Put(row, at, {character, grey && !boxDrawing ? dimmed : attribute});
  }
}

std::vector<Cell> CellWriter::Read(int row, int column, int count) const {
  std::vector<Cell> cells;
  for (int i = 0; i < count; ++i) cells.push_back(machine_.GetCell(row, column + i));
  return cells;
}

void CellWriter::WriteCells(int row, int column, std::span<const Cell> cells) {
  CursorKeeper keeper(*this);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int at = column + static_cast<int>(i);
    // Columns only grow, so nothing after this point could be visible.
    if (at >= kScreenColumns) break;
    Put(row, at, cells[i]);
  }
}

void CellWriter::SetRowAttributes(int row, int column, int count, std::uint8_t attribute) {
  CursorKeeper keeper(*this);
  for (int i = 0; i < count && column + i < kScreenColumns; ++i) {
    // Put would skip the cell as well, but GetCell comes first and must not be asked for a cell
    // off the screen.
    if (!OnScreen(row, column + i)) continue;
    Cell cell = machine_.GetCell(row, column + i);
    cell.attribute = attribute;
    Put(row, column + i, cell);
  }
}

void CellWriter::SetColumnAttributes(int row, int column, int count, std::uint8_t attribute) {
  CursorKeeper keeper(*this);
  for (int i = 0; i < count && row + i < kScreenRows; ++i) {
    if (!OnScreen(row + i, column)) continue;
    Cell cell = machine_.GetCell(row + i, column);
    cell.attribute = attribute;
    Put(row + i, column, cell);
  }
}

std::uint8_t CellWriter::ReadAttribute(int row, int column) const { return machine_.GetCell(row, column).attribute; }

}  // namespace qm
