// The common allocator of the window system. On the host the memory itself
// comes from the C++ allocator; what stays of the DOS allocator is its check:
// a request larger than DOS's largest free block (the machine's answer to
// INT 21h function 48h with BX = FFFFh, in paragraphs of 16 bytes) fails, as
// does an allocation the host cannot satisfy. The caller then ends the run
// with the out-of-memory notice. Blocks are owned vectors: freeing is RAII.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "machine/machine.h"

namespace qm {

// Bytes DOS could hand out in one block.
std::size_t LargestFreeBlockBytes(const Machine& machine);

// count zero-filled cells (two bytes each, as in video memory), or nothing
// when the machine has not that much memory free.
std::optional<std::vector<Cell>> AllocateZeroedCells(const Machine& machine, std::size_t count);

}  // namespace qm
