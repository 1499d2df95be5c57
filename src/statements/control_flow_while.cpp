// While/EndWhile with the While stack.
#include "run/conditions.h"
#include "statements/control_flow_internal.h"

namespace qm {

using namespace control_flow;

namespace {

// The EndWhile that belongs to the While at index at; nested loops are counted.
std::optional<std::size_t> MatchingEndWhile(const StatementList& list, std::size_t at) {
  int nesting = 0;
  for (std::size_t i = at + 1; i < list.size(); ++i) {
    if (list[i].opcode == op::kWhile) ++nesting;
    if (list[i].opcode == op::kEndWhile) {
      if (nesting == 0) return i;
      --nesting;
    }
  }
  return std::nullopt;
}

}  // namespace

void WhileStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  ControlFlowState& flow = installer.controlFlow;
  if (!state.HasArgument(1)) {
    Report(installer, flow_error::kBadArgument);
    return;
  }
  const std::size_t at = state.current;
  const std::optional<std::size_t> end = MatchingEndWhile(*state.list, at);
  WhileEntry entry;
  entry.list = state.list;
  entry.statement = at;
  entry.endStatement = end ? *end : state.list->size();
  entry.condition = std::string(state.Argument(1));
  entry.callDepth = flow.calls.size();
  // A loop entered again after it was left without its EndWhile takes its
  // old place instead of a new one.
  if (!flow.whileStack.empty()) {
    const WhileEntry& top = flow.whileStack.back();
    if (top.list == entry.list && top.statement == at && top.callDepth == entry.callDepth) flow.whileStack.pop_back();
  }
  if (flow.whileStack.size() >= kWhileStackLimit) {
    Report(installer, flow_error::kTooManyWhileLoops);
    return;
  }
  flow.whileStack.push_back(entry);
  const std::uint32_t ended = flow.endedRuns;
  const bool result = EvaluateCondition(installer, flow.whileStack.back().condition);
  if (flow.endedRuns != ended) return;
  if (result) return;
  flow.whileStack.pop_back();
  state.current = end ? *end : LastStatement(*state.list);
}

void EndWhileStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  ControlFlowState& flow = installer.controlFlow;
  // The innermost active loop that ends here; loops above it were left by a
  // jump and end too. An EndWhile of no active loop does nothing.
  std::size_t index = flow.whileStack.size();
  while (index > 0) {
    const WhileEntry& entry = flow.whileStack[index - 1];
    if (entry.list == state.list && entry.endStatement == state.current) break;
    --index;
  }
  if (index == 0) return;
  flow.whileStack.resize(index);
  const std::string condition = flow.whileStack.back().condition;
  const std::size_t loopStart = flow.whileStack.back().statement;
  const std::uint32_t ended = flow.endedRuns;
  const bool result = EvaluateCondition(installer, condition);
  if (flow.endedRuns != ended) return;
  if (result) {
    state.current = loopStart;  // the body runs again; the While itself is not run again
    return;
  }
  flow.whileStack.pop_back();
}

}  // namespace qm
