// What the file statements share: path normalising and the lines of a block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class Installer;

// One backslash between components, blanks at either end removed.
std::string NormalisedPath(std::string_view text);

struct BlockLine {
  std::string text;  // as written, not expanded
  int line = 0;      // 1-based script line
};

// The lines between the current statement and closer; the run goes on after
// the closer.
std::vector<BlockLine> TakeBlock(Installer& installer, std::int16_t closer);

}  // namespace qm
