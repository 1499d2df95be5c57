// The statement compiler: gives every line of a StatementList its opcode,
// pairs blocks, If/EndIf, Procedure/EndProcedure and InCase/EndInCase,
// records InCase selectors and If depths, and sets the script-wide flags.
#pragma once

#include <cstdint>
#include <vector>
#include <string_view>

#include "script/compile_reporter.h"
#include "script/script_line.h"

namespace qm {

// Compile error codes (shown as 2000 + code).
namespace compile_error {
inline constexpr int kExitOutsideProcedure = 6;
inline constexpr int kUnknownStatement = 25;
inline constexpr int kInCaseWithoutEnd = 155;
inline constexpr int kEndIfWithoutIf = 204;
inline constexpr int kEndProcedureWithoutProcedure = 205;
inline constexpr int kIfTooDeep = 206;
inline constexpr int kProcedureTooDeep = 207;
inline constexpr int kTooManyUnknown = 208;
inline constexpr int kIfWithoutEndIf = 217;
inline constexpr int kProcedureWithoutEnd = 218;
inline constexpr int kScriptEndsInBlock = 219;
inline constexpr int kKeywordInBlock = 246;
}  // namespace compile_error

// More unknown statements than this end the pass at once.
inline constexpr int kUnknownStatementLimit = 20;

// InCase selector of Esc; F2..F10 follow it as 247..255.
inline constexpr std::uint8_t kEscapeSelector = 246;

// Boot files the script may modify, from its EndModify... statements.
inline constexpr std::uint8_t kModifiesAutoexecBat = 1;
inline constexpr std::uint8_t kModifiesConfigSys = 2;
inline constexpr std::uint8_t kModifiesStartupCmd = 4;

struct ScriptFlags {
  bool directoryAssignmentChecking = false;  // validate values assigned to directory variables
  bool delayScreenDraw = false;              // the first ClearScreen draws the background
  bool testMode = false;                     // the drive menu shows its test notice
  std::uint8_t bootFiles = 0;                // kModifies... bits
};

// The compiler's state. It lives as long as the installation: a script run by
// ExecuteScript is compiled with the state the main script left, as the
// installer has always done (the -L warning is shown once per run, an open
// block at EndScript stays open).
struct CompileState {
  char pendingBlock = ' ';           // block code of the open block, ' ' when none
  std::uint8_t ifDepth = 0;
  std::uint8_t procedureDepth = 0;
  std::int16_t inCaseDepth = 0;
  std::uint8_t caseSelector = 0;     // selector of the current InCase branch
  int lastInCaseLine = 0;            // 1-based line of the last InCase
  std::vector<int> openIfLines;      // 1-based lines of the Ifs still open, innermost last
  std::vector<int> openProcedureLines;
  int unknownCount = 0;
  bool errorReported = false;
  int lastStatementLine = 0;         // 0-based line of the last line that was not block content
  int lastOpcode = kOpUnknown;
  bool blockKeywordWarned = false;
  ScriptFlags flags;
};

struct CompileOptions {
  bool warnKeywordsInBlocks = false;  // -L
  bool progressShown = false;         // the reading progress bar is on screen
};

enum class CompileResult {
  kCompiled,
  kErrorsReported,     // errors were reported during the pass; the run ends with the ExitCode
  kTooManyUnknown,     // code 208 was reported; the run ends with the ExitCode
  kEndCheckFailed,     // an end check reported 219, 155, 217 or 218; the run ends with the ExitCode
  kEndedByHook,        // a name check or DefineVariables ended the run itself
};

// The whole compilation of the main script: key bindings reset,
// DefineVariables processed, then the compile pass and its end checks.
CompileResult CompileScript(StatementList& list, CompileState& state, const CompileOptions& options,
                            CompileReporter& reporter, const CompileHooks& hooks);

// The compile pass and its end checks only, as for a script that
// ExecuteScript runs.
CompileResult CompilePass(StatementList& list, CompileState& state, const CompileOptions& options,
                          CompileReporter& reporter, const CompileHooks& hooks);

// The opcode of one line's text. Updates the open block, the InCase selector
// state and record.caseSelector, the TestMode, DelayScreenDraw and
// DirectoryAssignmentChecking flags, and shows the -L warning.
int ClassifyStatement(std::string_view text, ScriptLine& record, CompileState& state, const CompileOptions& options,
                      CompileReporter& reporter);

// An InCase selector: text starting with "=", then a number 1..255, F2..F10
// (247..255) or ESC (246), blanks allowed, and ":". 0 when malformed.
std::uint8_t ParseCaseSelector(std::string_view text);

}  // namespace qm
