// One compiled script line and the list of them that one script becomes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/keyword_table.h"

namespace qm {

struct ScriptLine {
  // The line after preprocessing (leading white space, comment and trailing
  // white space removed); no value for an empty line.
  std::optional<std::string> text;
  // If nesting depth in force at this line: an If line counts itself, an
  // EndIf line holds the depth before it closes.
  std::uint8_t ifDepth = 0;
  // A keyword index, kOpAssignment, or one of the other special opcodes.
  std::int16_t opcode = kOpUnknown;
  // The InCase selector of the branch the line belongs to; 0 outside InCase.
  std::uint8_t caseSelector = 0;
  // 0-based source line; messages show line + 1. Scripts of any length
  // keep their true numbers.
  std::int32_t line = 0;
  // Set on the first line of each chunk read together. The text itself is
  // owned by each record; the mark is kept for tools that show how a script
  // was read.
  bool ownsTextBlock = false;

  bool Empty() const { return !text.has_value(); }
};

// The records of one script in source order; the interpreter's current
// statement is an index into it.
using StatementList = std::vector<ScriptLine>;

}  // namespace qm
