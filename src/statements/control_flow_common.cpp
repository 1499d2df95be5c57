/*
 * Supplies what the control-flow handlers build on: searches through a StatementList, the
 * splitting of statement text, the upkeep of the call and loop stacks, and the running of nested
 * statements. Handlers move through the script by changing the interpreter's current index, and
 * RunStatementsFrom then goes on with the statement after it. MayStartNestedRun checks the depth
 * that a NestedRun guard raises, so it has to be asked before the guard is made. The guard saves
 * the caller's settings on construction and puts them back on destruction, whichever way the run
 * ends. The dispatch table for the statements is filled at the end.
 */
#include "statements/control_flow_internal.h"

#include "base/ascii_text.h"

namespace qm::control_flow {

std::size_t LastStatement(const StatementList& list) { return list.empty() ? kNoStatement : list.size() - 1; }

std::optional<std::size_t> FindForward(const StatementList& list, std::size_t from,
                                       const std::function<bool(const ScriptLine&)>& match) {
  // The search starts behind from, so a statement never finds itself.
  for (std::size_t i = from + 1; i < list.size(); ++i) {
    if (match(list[i])) return i;
  }
  return std::nullopt;
}

// "=3:Do Copy" becomes "Do Copy"; a text that starts with '=' but has no colon keeps its prefix.
std::string_view WithoutSelector(std::string_view text) {
  if (!text.empty() && text.front() == '=') {
    std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) text.remove_prefix(colon + 1);
  }
  return SkipBlanksAndTabs(text);
}

std::string_view FirstWordOf(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && !IsBlankOrTab(text[end])) ++end;
  return text.substr(0, end);
}

// The selector goes first, otherwise it would be taken as part of the keyword: "=3:Do Copy" gives
// "Copy", and a lone keyword gives an empty view.
std::string_view AfterKeyword(std::string_view text) {
  text = WithoutSelector(text);
  return SkipBlanksAndTabs(text.substr(FirstWordOf(text).size()));
}

void Report(Installer& installer, int code) { installer.reporter.ReportError(code, installer.ReportLine()); }

void SyncCallLevel(Installer& installer) {
  const ControlFlowState& flow = installer.controlFlow;
  // Two active calls inside one executed script give level 3. The level is computed afresh from
  // both counts, so this must be called after either of them changes.
  installer.variables.SetCallLevel(static_cast<int>(flow.calls.size()) + flow.executedScripts);
}

// Only the top of the stack is examined. With loops at call depths 0, 1, 2, 2 and a depth of 1,
// the last two go.
void DropLoopsAboveDepth(Installer& installer, std::size_t depth) {
  std::vector<WhileEntry>& loops = installer.controlFlow.whileStack;
  while (!loops.empty() && loops.back().callDepth > depth) loops.pop_back();
}

NestedRun::NestedRun(Installer& installer, bool raiseDepth, std::size_t callFloor)
    : installer_(installer),
      raiseDepth_(raiseDepth),
      positionWordsEnabled_(installer.interpreterState.positionWordsEnabled),
      installationDirectory_(installer.builtIns.installationDirectory),
      installationDrive_(installer.builtIns.installationDrive),
      additionalSpaceRequired_(installer.builtIns.additionalSpaceRequired),
      bootDrive_(installer.survey.profile.bootDrive),
      ifResults_(installer.controlFlow.ifResults),
      callFloor_(installer.controlFlow.callFloor),
      whileDepth_(installer.controlFlow.whileStack.size()) {
  if (raiseDepth_) ++installer_.run.hotKeyDepth;
  // The initialisers above have already saved the old floor, so it can be replaced here.
  installer_.controlFlow.callFloor = callFloor;
  for (const NestedRunSaver& saver : installer_.controlFlow.nestedRunSavers) {
    if (saver) restores_.push_back(saver());
  }
}

NestedRun::~NestedRun() {
  // Restorers run in the reverse order of their savers, so settings that depend on each other are
  // unwound last in, first out.
  for (auto it = restores_.rbegin(); it != restores_.rend(); ++it) {
    if (*it) (*it)();
  }
  installer_.interpreterState.positionWordsEnabled = positionWordsEnabled_;
  installer_.builtIns.installationDirectory = installationDirectory_;
  installer_.builtIns.installationDrive = installationDrive_;
  installer_.builtIns.additionalSpaceRequired = additionalSpaceRequired_;
  installer_.survey.profile.bootDrive = bootDrive_;
  installer_.controlFlow.ifResults = ifResults_;
  installer_.controlFlow.callFloor = callFloor_;
  // Loops the nested run left unfinished end with it.
  ControlFlowState& flow = installer_.controlFlow;
  // The stack is only ever shortened: if the run left fewer loops than there were at its start,
  // nothing is added back.
  if (flow.whileStack.size() > whileDepth_) flow.whileStack.resize(whileDepth_);
  if (raiseDepth_) --installer_.run.hotKeyDepth;
}

bool MayStartNestedRun(Installer& installer) {
  if (installer.run.hotKeyDepth < kNestedRunLimit) return true;
  Report(installer, flow_error::kTooManyNestedRuns);
  return false;
}

void RunStatementsFrom(Installer& installer, std::size_t first, const std::function<bool()>& stop) {
  InterpreterState& state = installer.interpreterState;
  state.current = first;
  // List and index are read again in each round because a statement may change both. A jump only
  // sets current, and the step at the bottom moves past it: a jump to 12 continues at 13, and a
  // jump to the last statement ends the loop.
  while (state.list != nullptr && state.current < state.list->size()) {
    state.currentLine = (*state.list)[state.current].line;
    installer.interpreter.ExecuteCurrentStatement(installer);
    if (stop && stop()) break;
    // Tested before the increment, since kNoStatement is a marker and not an index to count on
    // from.
    if (state.current == kNoStatement) break;
    ++state.current;
  }
}

}  // namespace qm::control_flow

namespace qm {

void RegisterControlFlowStatements(StatementTable& table) {
  table.Register(op::kIf, IfStatement);
  table.Register(op::kElse, ElseStatement);
  table.Register(op::kEndIf, EndIfStatement);
  table.Register(op::kWhile, WhileStatement);
  table.Register(op::kEndWhile, EndWhileStatement);
  table.Register(op::kPoint, LabelStatement);
  table.Register(op::kGoTo, GoToStatement);
  table.Register(op::kInCase, InCaseStatement);
  table.Register(op::kEndInCase, EndInCaseStatement);
  table.Register(op::kProcedure, ProcedureStatement);
  table.Register(op::kDo, DoStatement);
  table.Register(op::kExit, ExitStatement);
  table.Register(op::kEndProcedure, EndProcedureStatement);
  table.Register(op::kReturn, ReturnStatement);
  table.Register(op::kLetButton, LetButtonStatement);
  table.Register(op::kLoadScript, LoadScriptStatement);
  table.Register(op::kExecuteScript, ExecuteScriptStatement);
  table.Register(op::kUnLoadScript, UnLoadScriptStatement);
  table.Register(op::kEndScript, EndScriptStatement);
  table.Register(op::kSoLong, EndScriptStatement);
}

}  // namespace qm
