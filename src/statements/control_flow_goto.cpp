// Labels (":name" lines and "[POINTn]" lines) and GoTo.
#include "base/ascii_text.h"
#include "statements/control_flow_internal.h"

namespace qm {

using namespace control_flow;

// Registered so that a label reached in sequence is passed without effect.
void LabelStatement(Installer&) {}

void GoToStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(1)) {
    Report(installer, flow_error::kGoToWithoutName);
    return;
  }
  const std::string_view name = state.Argument(1);
  const StatementList& list = *state.list;
  std::optional<std::size_t> target;
  // The search covers the whole list from the top, so jumps go backwards as well as forwards and
  // the first of two equal labels wins. "GoTo Again" finds ":Again", while a point label must be
  // named with its brackets.
  for (std::size_t i = 0; i < list.size() && !target; ++i) {
    if (!list[i].text) continue;
    const std::string_view text = *list[i].text;
    const bool colonLabel = !text.empty() && text.front() == ':' && EqualsNoCase(text.substr(1), name);
    const bool pointLabel = StartsWithNoCase(text, "[Point") && EqualsNoCase(text, name);
    if (colonLabel || pointLabel) target = i;
  }
  if (!target) {
    Report(installer, flow_error::kUnknownLabel);
    return;
  }
  // Loops of this call that the jump leaves are no longer active.
  std::vector<WhileEntry>& loops = installer.controlFlow.whileStack;
  const std::size_t depth = installer.controlFlow.calls.size();
  while (!loops.empty()) {
    const WhileEntry& top = loops.back();
    // For a loop from 10 to 20, a target of 15 keeps the entry and 25 drops it. The first loop
    // that holds the target, or belongs to another list or call, ends the clean-up.
    const bool inside = top.statement < *target && *target < top.endStatement;
    if (top.list != state.list || top.callDepth != depth || inside) break;
    loops.pop_back();
  }
  state.current = *target;
}

}  // namespace qm
