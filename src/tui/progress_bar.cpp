/*
 * Turns a done/total pair into a run of filled cells. The 60-column bar paints only that run, so
 * cells filled earlier stay until ClearBar60 blanks them.
 */
#include "tui/progress_bar.h"

#include <algorithm>

#include "tui/attributes.h"

namespace qm {

namespace {

constexpr std::uint8_t kWideBarCell = 0xDC;
constexpr std::uint8_t kNarrowBarTrack = 0xB0;
constexpr std::uint8_t kNarrowBarCell = 0xDB;

}  // namespace

int BarCells(std::uint32_t done, std::uint32_t total, int columns) {
  if (total == 0 || columns <= 0) return 0;
  done = std::min(done, total);
  // The product needs 64 bits, and the division rounds down: 1 of 3 over 40 columns gives 13, and
  // the bar fills only once done reaches total.
  return static_cast<int>(static_cast<std::uint64_t>(done) * static_cast<std::uint64_t>(columns) / total);
}

void ProgressBar60(Screen& screen, std::uint32_t done, std::uint32_t total, int row, int column) {
  const int cells = BarCells(done, total, kWideBarColumns);
  if (cells == 0) return;
  screen.Cells().Fill(row, column, cells, kWideBarCell, CellAttribute(screen.Settings().popupAttribute));
}

void ProgressBar40(Screen& screen, std::uint32_t done, std::uint32_t total, int row, int column) {
  const std::uint8_t attribute = CellAttribute(screen.Settings().popupAttribute);
  // The track goes down first on every call, so a smaller count than before also shows correctly.
  screen.Cells().Fill(row, column, kNarrowBarColumns, kNarrowBarTrack, attribute);
  const int cells = BarCells(done, total, kNarrowBarColumns);
  if (cells > 0) screen.Cells().Fill(row, column, cells, kNarrowBarCell, attribute);
}

void ClearBar60(Screen& screen, int row, int column) {
  screen.Cells().Fill(row, column, kWideBarColumns, ' ', CellAttribute(screen.Settings().popupAttribute));
}

}  // namespace qm
