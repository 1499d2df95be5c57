/*
 * Connects three statements to the code that does their work and turns the interpreter's state
 * into what that code takes. An assignment hands over its whole text, a variable definition the
 * statement list and its index, and a drive definition its separate arguments.
 */
#include "statements/variable_statements.h"

#include <string_view>
#include <vector>

#include "run/installer.h"
#include "values/assignment.h"
#include "values/define_drive.h"
#include "values/define_variables.h"

namespace qm {

void RegisterVariableStatements(StatementTable& table) {
  table.Register(kOpAssignment, AssignmentStatement);
  table.Register(op::kDefineVariables, DefineVariablesStatement);
  table.Register(op::kDefineDrive, DefineDriveStatement);
}

void AssignmentStatement(Installer& installer) {
  const ScriptLine* statement = installer.interpreterState.Current();
  // With no current statement, or one without text, there is nothing to assign.
  if (statement == nullptr || !statement->text) return;
  installer.values.line = installer.ReportLine();
  AssignStatement(installer.values, *statement->text);
}

void DefineVariablesStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  if (state.list == nullptr) return;
  installer.values.line = installer.ReportLine();
  // A definition at index 5 that resumes at 9 leaves current at 8, and the loop steps on to 9.
  // Otherwise current stays, and the run goes on with the next statement.
  DefineResult result = RunDefineVariables(installer.values, *state.list, state.current);
  // The loop moves on after the current statement: stand on the one before
  // the resume point.
  if (result.status == DefineStatus::kDone && result.resume > state.current) state.current = result.resume - 1;
}

void DefineDriveStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  std::vector<std::string_view> arguments;
  for (int n = 1; n <= static_cast<int>(kArgumentCount) && state.HasArgument(n); ++n) arguments.push_back(state.Argument(n));
  // A code of 0 means the drive was defined; another value is the error to report.
  if (int code = DefineDrive(installer.survey.drives, arguments); code != 0) {
    installer.reporter.ReportError(code, installer.ReportLine());
  }
}

}  // namespace qm
