// What the file statements share: path normalising and the lines of a block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/installer.h"
#include "statements/block_lines.h"

namespace qm {

// One backslash between components, blanks at either end removed.
std::string NormalisedPath(std::string_view text);

// The block's lines, the interpreter moved past its closer.
inline std::vector<BlockLine> TakeBlock(Installer& installer, std::int16_t closer) {
  return TakeBlock(installer.interpreterState, closer);
}

}  // namespace qm
