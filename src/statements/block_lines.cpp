/*
 * Hands a statement the text of its block and moves the interpreter to the closer in the same
 * call, so the lines are not run as statements.
 */
#include "statements/block_lines.h"

namespace qm {

std::vector<BlockLine> TakeBlock(InterpreterState& state, std::int16_t closer) {
  std::vector<BlockLine> lines;
  if (state.list == nullptr || state.current >= state.list->size()) return lines;
  const StatementList& list = *state.list;
  std::size_t index = state.current + 1;
  for (; index < list.size() && list[index].opcode != closer; ++index) {
    if (list[index].text) lines.push_back(BlockLine{*list[index].text, list[index].line + 1, list[index].opcode});
  }
  state.current = index < list.size() ? index : list.size() - 1;
  return lines;
}

}  // namespace qm
