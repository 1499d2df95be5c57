// What the statement compiler shows and whom it asks: the error reporter and
// the subsystems that take part in compiling a script.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "script/script_line.h"

namespace qm {

// Catalog messages of the compile reports: "Error Code %1 on line %2", and
// the notice after the -L warning.
inline constexpr int kStatementCompileErrorMessage = 213;
inline constexpr int kBlockKeywordNoticeMessage = 125;

// The placeholders of message 213: the shown code and the line, in decimal.
inline std::array<std::string, 2> StatementCompileErrorArguments(int code, int line) {
  return {std::to_string(2000 + code), std::to_string(line)};
}

// The visible side of compiling. The installer's error reporter implements it
// with the catalog texts; tests record the calls.
class CompileReporter {
 public:
  virtual ~CompileReporter() = default;

  // One compile error: "Error Code %1 on line %2" with %1 = 2000 + code.
  // Shown on the console, or in a press-a-key box inside a nested run. It
  // never ends the run; the compiler decides that.
  virtual void ReportStatementCompileError(int code, int line) = 0;

  // Where that error stands in the script's own text, called right after it:
  // the 1-based line of the statement it is about (for a missing EndIf, the
  // If left open; 0 when no line is concerned) and that statement's text.
  // The installer turns it into a "FILE:LINE: ..." line for the maker.
  virtual void LocateCompileError(int /*code*/, int /*sourceLine*/, std::string_view /*statement*/) {}

  // After the -L warning (code 246): message 125 without its first two
  // characters, as "\n%s\n", then a wait for a key.
  virtual void ShowBlockKeywordNotice() = 0;

  // The line break printed before the run ends on reported errors.
  virtual void EndErrorReport() = 0;

  // Redraws the reading progress bar with done of total; called only when
  // the compile options say the bar is shown.
  virtual void DrawProgress(std::uint32_t done, std::uint32_t total) = 0;
};

// Parts of compiling that belong to other subsystems. An empty hook is not
// called; the start-up wires every one of them for a real installation.
struct CompileHooks {
  // Clears the key bindings of F1..F10, Esc and Ctrl-X and their running
  // flags before the main script is compiled.
  std::function<void()> resetKeyBindings;
  // The compile-time processing of the DefineVariables blocks by the variable
  // store. Returns false when it ended the run.
  std::function<bool(StatementList& list)> compileDefineVariables;
  // The variable store's check of a label name and of a procedure name
  // (errors 96 and 97, which end the run at once). line is 1-based. Returns
  // false when the check ended the run.
  std::function<bool(std::string_view name, int line)> checkLabelName;
  std::function<bool(std::string_view name, int line)> checkProcedureName;
};

}  // namespace qm
