// The cell primitives every drawing goes through: fills, strings, saved runs
// of cells and attribute changes, each in a direct-video form (cells written
// straight into video memory) and a BIOS form (the cursor set before each
// character, as INT 10h functions 02h and 09h do). The form is chosen at each
// call by the direct-video switch. The BIOS form puts the cursor back when it
// is done, so both forms leave the same screen. Cells outside the 25 x 80
// screen are skipped. Attributes here are the text attribute bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace qm {

// A string that holds FFh anywhere is grey text (items that cannot be chosen).
inline constexpr std::uint8_t kGreyTextMark = 0xFF;

class CellWriter {
 public:
  CellWriter(Machine& machine, const bool& directVideo) : machine_(machine), directVideo_(directVideo) {}

  // count cells of one character from (row, column) on, within the row.
  void Fill(int row, int column, int count, std::uint8_t character, std::uint8_t attribute);
  // count cells down one column (every 80th cell).
  void FillColumn(int row, int column, int count, std::uint8_t character, std::uint8_t attribute);
  // The characters of text with one attribute, cut at the end of the row. Grey
  // text: when text holds FFh, every character outside B0h-DFh (the box
  // drawing characters) takes the grey form of the attribute.
  void WriteString(int row, int column, std::string_view text, std::uint8_t attribute);
  // A run of cells as they are, within the row.
  std::vector<Cell> Read(int row, int column, int count) const;
  void WriteCells(int row, int column, std::span<const Cell> cells);
  // New attributes for a run in a row or down a column; the characters stay.
  void SetRowAttributes(int row, int column, int count, std::uint8_t attribute);
  void SetColumnAttributes(int row, int column, int count, std::uint8_t attribute);
  std::uint8_t ReadAttribute(int row, int column) const;

  Machine& GetMachine() { return machine_; }

 private:
  void Put(int row, int column, Cell cell);
  // The BIOS form moves the cursor: these keep and restore it around a call.
  struct CursorKeeper;

  Machine& machine_;
  const bool& directVideo_;
};

bool OnScreen(int row, int column);

}  // namespace qm
