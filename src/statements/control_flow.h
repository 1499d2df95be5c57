// The control-flow statements: If/Else/EndIf, While/EndWhile, labels and
// GoTo, InCase, Procedure/Do/Exit/EndProcedure/Return, LetButton,
// LoadScript/ExecuteScript/UnLoadScript and EndScript/SoLong. Every one of
// them moves the interpreter's current statement along the StatementList,
// using the If depth and case selector the compiler stored in each line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "run/control_flow_state.h"
#include "script/statement_table.h"

namespace qm {

class Installer;

// Error codes of the control-flow statements.
namespace flow_error {
inline constexpr int kBadInCase = 8;
inline constexpr int kTooManyCalls = 45;
inline constexpr int kNoCallActive = 46;
inline constexpr int kBadArgument = 116;        // While without a condition, a bad LoadScript path
inline constexpr int kBadLetButton = 118;
inline constexpr int kUnknownKeyName = 119;
inline constexpr int kUnknownBoundProcedure = 120;
inline constexpr int kKeyAlreadyBound = 121;
inline constexpr int kDoWithoutName = 149;
inline constexpr int kGoToWithoutName = 157;
inline constexpr int kUnknownLabel = 158;
inline constexpr int kProcedureWithoutName = 164;
inline constexpr int kUnknownProcedure = 165;
// A While would make more than 49 loops active at once.
inline constexpr int kTooManyWhileLoops = 248;
// An ExecuteScript would make more than nine nested runs at once.
inline constexpr int kTooManyNestedRuns = 249;
// A script read by LoadScript has a line too long, or unbalanced InCase lines.
inline constexpr int kLoadedLineTooLong = 189;
inline constexpr int kLoadedInCaseUnbalanced = 242;
}  // namespace flow_error

// Catalog message offered through QueryContinue when a LoadScript file
// cannot be read ("unable to open script"), followed by the path.
inline constexpr int kLoadScriptFailureMessage = 132;

// Registers every control-flow statement in the dispatch table.
void RegisterControlFlowStatements(StatementTable& table);

// ---- Operations for the other subsystems ----

// Pushes a procedure call returning to returnStatement of the current list:
// saves the If results and the SelectorTable, sets the call-in-progress
// flag. With 50 calls active it reports error 45 and returns false.
bool CallProcedure(Installer& installer, std::size_t returnStatement);
// Pops the innermost call: its return statement becomes current again (in
// the list it was made in) and the If results and selectors are restored.
// With no call active it reports error 46 and returns false.
bool ReturnFromProcedure(Installer& installer);
// Ends the run in progress: the last statement of the current list becomes
// current, so the loop running it stops after this statement. The error
// reporter uses it to abandon a nested run.
void EndCurrentRun(Installer& installer);

// The Procedure statement of the current list whose name is name (the
// first word after the keyword, compared without regard to case). A
// nameless Procedure met on the way is error 164, no match error 165; both
// are reported on the current line and give nothing.
std::optional<std::size_t> FindProcedure(Installer& installer, std::string_view name);

// Runs the procedure bound to a key, for the key reader, which has marked
// the key's entry running, raised HotKeyDepth and saved the screen and the
// prompt settings: the procedure is looked up as Do does, a call is pushed
// with the current statement as its return point and the nested-run
// settings of the other subsystems are saved; its statements run until it
// returns (EndProcedure, Exit); then those settings are restored. An error
// inside it abandons it: its calls are dropped and the statement during
// which the key was read is current again, as after a normal return.
// False when the procedure could not be started (an error was reported).
bool RunBoundProcedure(Installer& installer, std::string_view name);

// The settings of the other subsystems that a nested run saves and restores.
// saver is called when a nested run starts and returns what puts the
// settings back when it ends.
void AddNestedRunSettings(Installer& installer, NestedRunSaver saver);

// ---- The statement handlers ----
void IfStatement(Installer& installer);
void ElseStatement(Installer& installer);
void EndIfStatement(Installer& installer);
void WhileStatement(Installer& installer);
void EndWhileStatement(Installer& installer);
void LabelStatement(Installer& installer);
void GoToStatement(Installer& installer);
void InCaseStatement(Installer& installer);
void EndInCaseStatement(Installer& installer);
void ProcedureStatement(Installer& installer);
void DoStatement(Installer& installer);
void ExitStatement(Installer& installer);
void EndProcedureStatement(Installer& installer);
void ReturnStatement(Installer& installer);
void LetButtonStatement(Installer& installer);
void LoadScriptStatement(Installer& installer);
void ExecuteScriptStatement(Installer& installer);
void UnLoadScriptStatement(Installer& installer);
void EndScriptStatement(Installer& installer);

}  // namespace qm
