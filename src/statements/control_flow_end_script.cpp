// EndScript and SoLong, and the registration of every control-flow statement.
#include "statements/control_flow_internal.h"
#include "base/ascii_text.h"

namespace qm {

namespace {

constexpr std::int16_t kOpExecuteScript = 71;
constexpr std::int16_t kOpLetButton = 91;
constexpr std::int16_t kOpLoadScript = 94;
constexpr std::int16_t kOpReturn = 126;
constexpr std::int16_t kOpSoLong = 176;
constexpr std::int16_t kOpUnLoadScript = 185;

}  // namespace

void EndScriptStatement(Installer& installer) {
  const bool quietly = EqualsNoCase(installer.interpreterState.ArgumentWord(1), "Quietly");
  installer.reporter.AbortInstallation(quietly);
}

void AddNestedRunSettings(Installer& installer, NestedRunSaver saver) {
  installer.controlFlow.nestedRunSavers.push_back(std::move(saver));
}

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
  table.Register(kOpReturn, ReturnStatement);
  table.Register(kOpLetButton, LetButtonStatement);
  table.Register(kOpLoadScript, LoadScriptStatement);
  table.Register(kOpExecuteScript, ExecuteScriptStatement);
  table.Register(kOpUnLoadScript, UnLoadScriptStatement);
  table.Register(op::kEndScript, EndScriptStatement);
  table.Register(kOpSoLong, EndScriptStatement);
}

}  // namespace qm
