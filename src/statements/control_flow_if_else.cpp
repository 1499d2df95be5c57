// If/Else/EndIf by If depth, and InCase.
#include "base/ascii_text.h"
#include "run/conditions.h"
#include "statements/control_flow_internal.h"

namespace qm {

using namespace control_flow;

void IfStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  const ScriptLine* statement = state.Current();
  if (statement == nullptr) return;
  const std::uint8_t depth = statement->ifDepth;
  const std::size_t at = state.current;
  ControlFlowState& flow = installer.controlFlow;
  // Written before the evaluation, so that nothing touches ifResults once a reported error has
  // ended the run.
  flow.ifResults[depth] = 1;
  const std::uint32_t ended = flow.endedRuns;
  // A copy, so the condition stays valid whatever the evaluation does to the current statement.
  const std::string condition(state.Argument(1));
  const bool result = EvaluateCondition(installer, condition);
  if (flow.endedRuns != ended) return;  // the report abandoned the run
  if (result) return;
  flow.ifResults[depth] = 0;
  // The first Else or EndIf of the same depth; Ifs nested inside have deeper ones.
  std::optional<std::size_t> target = FindForward(*state.list, at, [depth](const ScriptLine& line) {
    return line.ifDepth == depth && (line.opcode == op::kElse || line.opcode == op::kEndIf);
  });
  // The Else itself isn't executed: the loop steps past it into its branch. With Ifs at 4 and 5
  // and Elses at 7 (inner) and 9 (outer), a false If at 4 goes to 9 and continues at 10.
  state.current = target ? *target : LastStatement(*state.list);
}

void ElseStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  const ScriptLine* statement = state.Current();
  if (statement == nullptr) return;
  const std::uint8_t depth = statement->ifDepth;
  // A result of 0 means the If was false, so the Else branch runs; with 1 the If branch has just
  // finished and the Else branch is skipped.
  if (installer.controlFlow.ifResults[depth] == 0) return;
  std::optional<std::size_t> target = FindForward(*state.list, state.current, [depth](const ScriptLine& line) {
    return line.ifDepth == depth && line.opcode == op::kEndIf;
  });
  state.current = target ? *target : LastStatement(*state.list);
}

// Nothing to reset, as the next If of this depth writes its own result.
void EndIfStatement(Installer&) {}

void InCaseStatement(Installer& installer) {
  std::string_view words = installer.interpreterState.Argument(1);
  while (!words.empty() && (words.back() == ' ' || words.back() == '\t')) words.remove_suffix(1);
  const std::size_t lastBlank = words.find_last_of(" \t");
  const std::string_view lastWord = lastBlank == std::string_view::npos ? words : words.substr(lastBlank + 1);
  // The seventh character must be a blank, so "choice of disk is" passes and "choices is" doesn't.
  // The statement only checks its wording and moves nothing.
  const bool choice = words.size() > 6 && StartsWithNoCase(words, "choice") && (words[6] == ' ' || words[6] == '\t');
  if (!choice || !EqualsNoCase(lastWord, "is")) Report(installer, flow_error::kBadInCase);
}

void EndInCaseStatement(Installer&) {}

}  // namespace qm
