// Procedure/Do/Exit/EndProcedure/Return with the call stack, and the run of
// a procedure bound to a key.
#include "base/ascii_text.h"
#include "statements/control_flow_internal.h"

namespace qm {

using namespace control_flow;

namespace {

void SaveBits(const std::array<std::uint8_t, 256>& bytes, std::bitset<256>& bits) {
  for (std::size_t i = 0; i < bytes.size(); ++i) bits[i] = bytes[i] != 0;
}

void RestoreBits(const std::bitset<256>& bits, std::array<std::uint8_t, 256>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = bits[i] ? 1 : 0;
}

// Drops the calls above depth as if they had returned, without moving the
// current statement: the If results and selectors are those of the call at
// depth.
void DropCallsAbove(Installer& installer, std::size_t depth) {
  ControlFlowState& flow = installer.controlFlow;
  if (flow.calls.size() <= depth) return;
  const CallFrame& frame = flow.calls[depth];
  RestoreBits(frame.ifResults, flow.ifResults);
  RestoreBits(frame.selectors, installer.interpreterState.selectorTable);
  flow.calls.resize(depth);
  flow.callInProgress = false;
  DropLoopsAboveDepth(installer, depth);
  SyncCallLevel(installer);
}

// What a nested run changes in the interpreter state and gives back.
struct InterruptedStatement {
  explicit InterruptedStatement(const InterpreterState& state)
      : list(state.list),
        current(state.current),
        line(state.currentLine),
        workText(state.workText),
        argumentOffsets(state.argumentOffsets) {}

  void Restore(InterpreterState& state) const {
    state.list = list;
    state.current = current;
    state.currentLine = line;
    state.workText = workText;
    state.argumentOffsets = argumentOffsets;
  }

  StatementList* list;
  std::size_t current;
  std::int32_t line;
  std::string workText;
  std::array<std::uint16_t, kArgumentCount> argumentOffsets;
};

}  // namespace

bool CallProcedure(Installer& installer, std::size_t returnStatement) {
  ControlFlowState& flow = installer.controlFlow;
  if (flow.calls.size() >= kCallStackLimit) {
    Report(installer, flow_error::kTooManyCalls);
    return false;
  }
  CallFrame frame;
  frame.list = installer.interpreterState.list;
  frame.returnStatement = returnStatement;
  SaveBits(flow.ifResults, frame.ifResults);
  SaveBits(installer.interpreterState.selectorTable, frame.selectors);
  flow.calls.push_back(frame);
  flow.callInProgress = true;
  SyncCallLevel(installer);
  return true;
}

bool ReturnFromProcedure(Installer& installer) {
  ControlFlowState& flow = installer.controlFlow;
  if (flow.calls.size() <= flow.callFloor) {
    Report(installer, flow_error::kNoCallActive);
    return false;
  }
  const CallFrame frame = flow.calls.back();
  flow.calls.pop_back();
  InterpreterState& state = installer.interpreterState;
  state.list = frame.list;
  state.current = frame.returnStatement;
  RestoreBits(frame.ifResults, flow.ifResults);
  RestoreBits(frame.selectors, state.selectorTable);
  flow.callInProgress = false;
  DropLoopsAboveDepth(installer, flow.calls.size());
  SyncCallLevel(installer);
  return true;
}

void EndCurrentRun(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  state.current = state.list == nullptr ? kNoStatement : LastStatement(*state.list);
  ++installer.controlFlow.endedRuns;
}

std::optional<std::size_t> FindProcedure(Installer& installer, std::string_view name) {
  const StatementList& list = *installer.interpreterState.list;
  const std::string wanted = installer.variables.UpperCased(name);
  // The last statement is not examined: a procedure there would have no body.
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    if (list[i].opcode != op::kProcedure || !list[i].text) continue;
    const std::string_view procedureName = AfterKeyword(*list[i].text);
    if (procedureName.empty()) {
      Report(installer, flow_error::kProcedureWithoutName);
      return std::nullopt;
    }
    const std::string upper = installer.variables.UpperCased(procedureName);
    if (upper.compare(0, wanted.size(), wanted) != 0) continue;
    if (upper.size() == wanted.size() || upper[wanted.size()] == ' ' || upper[wanted.size()] == '\t') return i;
  }
  Report(installer, flow_error::kUnknownProcedure);
  return std::nullopt;
}

void ProcedureStatement(Installer& installer) {
  if (installer.controlFlow.callInProgress) return;  // a called body runs
  InterpreterState& state = installer.interpreterState;
  std::optional<std::size_t> end =
      FindForward(*state.list, state.current, [](const ScriptLine& line) { return line.opcode == op::kEndProcedure; });
  state.current = end ? *end : LastStatement(*state.list);
}

void DoStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(1)) {
    Report(installer, flow_error::kDoWithoutName);
    return;
  }
  const std::size_t at = state.current;
  std::optional<std::size_t> procedure = FindProcedure(installer, state.ArgumentWord(1));
  if (!procedure) return;
  if (!CallProcedure(installer, at)) return;
  state.current = *procedure;
}

void ExitStatement(Installer& installer) { ReturnFromProcedure(installer); }

void EndProcedureStatement(Installer& installer) { ReturnFromProcedure(installer); }

void ReturnStatement(Installer& installer) { EndCurrentRun(installer); }

bool RunBoundProcedure(Installer& installer, std::string_view name) {
  InterpreterState& state = installer.interpreterState;
  if (state.list == nullptr) return false;
  // A refusal inside a nested run abandons the run in progress; here that is
  // the procedure that could not start, so the interrupted statement goes on.
  const InterruptedStatement interrupted(state);
  std::optional<std::size_t> procedure = FindProcedure(installer, name);
  if (!procedure) {
    interrupted.Restore(state);
    return false;
  }
  ControlFlowState& flow = installer.controlFlow;
  const std::size_t startDepth = flow.calls.size();
  if (!CallProcedure(installer, state.current)) {
    interrupted.Restore(state);
    return false;
  }
  {
    NestedRun run(installer, false, startDepth);
    RunStatementsFrom(installer, *procedure + 1, [&flow, startDepth] { return flow.calls.size() <= startDepth; });
    // Abandoned by an error, by Return or by the end of the list: its calls
    // end here and the interrupted statement goes on.
    DropCallsAbove(installer, startDepth);
  }
  interrupted.Restore(state);
  return true;
}

namespace control_flow {

void EndCallsOfNestedRun(Installer& installer, std::size_t depth) { DropCallsAbove(installer, depth); }

}  // namespace control_flow

}  // namespace qm
