// The lines of a statement block (QueFiles ... EndQueFiles, CopyFiles ...
// EndCopyFiles, DeleteFiles, AppendFile ...) as the statement reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/interpreter.h"

namespace qm {

struct BlockLine {
  std::string text;     // as written, not expanded
  int line = 0;         // 1-based script line
  std::int16_t opcode;  // what the compiler made of it
};

// The lines with text between the current statement and closer; the
// interpreter goes on after the closer (after the last line without one).
std::vector<BlockLine> TakeBlock(InterpreterState& state, std::int16_t closer);

}  // namespace qm
