/*
 * Checks a cell request against the machine's largest free block before the host allocates, and
 * reports either failure as nullopt.
 */
#include "tui/allocate_zeroed.h"

#include <new>

namespace qm {

std::size_t LargestFreeBlockBytes(const Machine& machine) {
  return static_cast<std::size_t>(machine.LargestFreeParagraphs()) * 16;
}

std::optional<std::vector<Cell>> AllocateZeroedCells(const Machine& machine, std::size_t count) {
  // 2000 cells need 4000 bytes, or 250 paragraphs.
  const std::size_t bytes = count * 2;
  if (bytes > LargestFreeBlockBytes(machine)) return std::nullopt;
  try {
    return std::vector<Cell>(count, Cell{0, 0});
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace qm
