// The statement loop: walks a StatementList, prepares each statement's
// arguments (a copy of its text, expanded, with the offsets of its first ten
// words), skips statements of inactive InCase branches, calls the trace hook
// and dispatches on the opcode through the StatementTable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "messages/error_reporter.h"
#include "script/argument_forms.h"
#include "script/script_line.h"
#include "script/statement_table.h"

namespace qm {

// An ArgumentOffsets entry without a word.
inline constexpr std::uint16_t kNoArgument = 12345;
inline constexpr std::size_t kArgumentCount = 10;
// The work text holds at most this many characters (a 500-byte buffer).
inline constexpr std::size_t kWorkTextLimit = 499;
// The current statement when there is none: the loop ends.
inline constexpr std::size_t kNoStatement = static_cast<std::size_t>(-1);

// True when a statement text contains ":=".
bool IsAssignmentText(std::string_view text);

// The interpreter's state; the statement handlers read and change it.
struct InterpreterState {
  StatementList* list = nullptr;
  // Index of the current statement in *list, or kNoStatement. A handler may
  // change it; the loop continues after the statement it points to.
  std::size_t current = kNoStatement;
  std::int32_t currentLine = 0;  // 0-based; reports use currentLine + 1
  std::string workText;
  std::array<std::uint16_t, kArgumentCount> argumentOffsets{};
  std::array<std::uint8_t, 256> selectorTable{};  // entry n non-zero: InCase selector n is active
  bool positionWordsEnabled = false;               // CENTER and WHERENOW in positions
  std::string pendingWindowTitle;                  // cleared before every statement

  // The current statement, or nullptr.
  const ScriptLine* Current() const;
  // Argument n (1-based): the work text from the n-th word to the end of the
  // line; empty when there is none.
  std::string_view Argument(int n) const;
  bool HasArgument(int n) const;
  // The first word of argument n.
  std::string_view ArgumentWord(int n) const;
};

// The parts of running a statement that other subsystems do.
struct InterpreterHooks {
  // The text expansion of statement arguments, in place; false when it
  // reported an error and the reporter returned (a nested run): the
  // statement is not run then. Without it the prepared text is the copied text.
  std::function<bool(std::string& text)> expandText;
  // The expansion of one segment, for option lists.
  SegmentExpander expandSegment;
  // Called before every dispatched statement that is not an assignment, with
  // its unexpanded text (statement log, memory display, trace view).
  std::function<void(const ScriptLine& statement)> traceHook;
  // Called once when RunScript starts, before the first statement: the boot
  // drive probe and the search for the product library belong here.
  std::function<void()> startRun;
};

class Interpreter {
 public:
  Interpreter(ErrorReporter& reporter, const StatementTable& table, InterpreterState& state);

  void SetHooks(InterpreterHooks hooks) { hooks_ = std::move(hooks); }
  const InterpreterHooks& Hooks() const { return hooks_; }

  // Runs list from its first statement until the current statement becomes
  // none or the end is passed. installer is handed to every handler.
  void RunScript(StatementList& list, Installer& installer);

  // Prepares the current statement's arguments and dispatches it.
  void ExecuteCurrentStatement(Installer& installer);

  // The argument preparation alone (work text and ArgumentOffsets); false
  // when the expansion reported an error and the statement must not run.
  bool PrepareArguments(const ScriptLine& statement);

  // The option words of a statement's text. Without force, a statement
  // without argument 1 gives no words; with expand the text is expanded as
  // one segment first. An unbalanced quote (15) or parenthesis (244) is
  // reported on the current line; nothing is returned then.
  std::optional<OptionList> ParseOptions(std::string_view text, bool expand, bool force);

 private:
  void Dispatch(const ScriptLine& statement, Installer& installer);

  ErrorReporter& reporter_;
  const StatementTable& table_;
  InterpreterState& state_;
  InterpreterHooks hooks_;
};

// The statement list ExtractionMode runs instead of a script: QueFiles, one
// line for each command-line word except the library name, "-x" and "speak"
// with its following word, EndQueFiles, GetQuedFiles. The lines are compiled
// as usual before they run.
StatementList BuildExtractionScript(std::span<const std::string> commandLineWords, std::string_view libraryName);

}  // namespace qm
