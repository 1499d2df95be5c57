// The copy engine's progress bars, drawn in the popup attribute at a screen
// position (0-based row and column): a 60-column bar of DCh cells, a
// 40-column bar of DBh cells over a B0h track, and the blanking of a bar.
#pragma once

#include <cstdint>

#include "tui/screen.h"

namespace qm {

inline constexpr int kWideBarColumns = 60;
inline constexpr int kNarrowBarColumns = 40;

// Filled cells of a bar: done x columns / total, done capped at total; 0 when total is 0.
int BarCells(std::uint32_t done, std::uint32_t total, int columns);

void ProgressBar60(Screen& screen, std::uint32_t done, std::uint32_t total, int row, int column);
void ProgressBar40(Screen& screen, std::uint32_t done, std::uint32_t total, int row, int column);
void ClearBar60(Screen& screen, int row, int column);

}  // namespace qm
