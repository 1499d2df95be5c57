/*
 * Gives each script line an opcode and checks that blocks, cases, Ifs and procedures are properly
 * opened and closed. CompileScript runs the preparing hooks and then CompilePass, which walks the
 * lines in order, lets Classify name each one and keeps the nesting counts. Everything that
 * carries over from line to line lives in the caller's CompileState, so the meaning of a line
 * depends on those before it. Most errors are only reported and remembered, so that one pass can
 * show several; EndChecks then decides the result.
 */
#include "script/compiler.h"

#include "base/ascii_text.h"
#include "script/keyword_table.h"

namespace qm {

namespace {

constexpr std::size_t kMaxWordLength = 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

// Only the blank is skipped here; a tab stays part of the text.
std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::string_view FirstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

// A compile error as the installer shows it (code, shown line) and where it
// stands in the script's text.
void Report(CompileReporter& reporter, int code, int shownLine, int sourceLine, std::string_view statement = {}) {
  reporter.ReportStatementCompileError(code, shownLine);
  reporter.LocateCompileError(code, sourceLine, statement);
}

int Innermost(const std::vector<int>& lines) { return lines.empty() ? 0 : lines.back(); }

struct Classified {
  int opcode;
  std::string_view statement;  // the text from the keyword on
};

Classified Classify(std::string_view fullText, ScriptLine& record, CompileState& state, const CompileOptions& options,
                    CompileReporter& reporter) {
  std::string_view text = SkipBlanks(fullText);
  // A blank as pendingBlock means that no block is open. Inside a block even an empty line is
  // content.
  if (text.empty()) return {state.pendingBlock == ' ' ? kOpNoStatement : kOpBlockContent, text};
  // Tested before the case and block rules, so it ends the script inside an open block or InCase
  // as well.
  if (StartsWithNoCase(text, "EndScript")) return {op::kEndScript, text};
  if (StartsWithNoCase(text, "DirectoryAssignmentChecking")) {
    state.flags.directoryAssignmentChecking = true;
    return {kOpNoStatement, text};
  }

  if (state.inCaseDepth != 0) {
    // Selector 0 means that no "=" line has been seen yet in this InCase, so a statement here
    // belongs to no case and is unknown.
    if (text.front() != '=' && state.caseSelector == 0) return {kOpUnknown, text};
    record.caseSelector = state.caseSelector;
    if (text.front() == '=') {
      const std::uint8_t selector = ParseCaseSelector(text);
      if (selector == 0) return {kOpUnknown, text};
      record.caseSelector = selector;
      state.caseSelector = selector;
      // A selector other than 0 proves that the colon is there. "=3: Beep" goes on as "Beep" under
      // selector 3, and "=3:" alone sets the selector for the lines after it.
      text = SkipBlanks(text.substr(text.find(':') + 1));
      if (text.empty()) return {kOpNoStatement, text};
    }
  }

  std::string_view word;
  if (text.front() == '.') {
    word = text.substr(0, 2);
  } else {
    word = FirstWord(text).substr(0, kMaxWordLength);
  }
  // Whatever follows these six characters is dropped, so that all such forms look up the same
  // keyword.
  if (StartsWithNoCase(word, "[POINT")) word = word.substr(0, 6);
  // These two flags are set before the block test, so a matching line inside a block sets them
  // too.
  if (EqualsNoCase(word, "TestMode")) state.flags.testMode = true;
  if (StartsWithNoCase(word, "DelayScreenDraw")) state.flags.delayScreenDraw = true;

  const int match = FindKeyword(word);
  if (state.pendingBlock != ' ') {
    if (match < 0) return {kOpBlockContent, text};
    // Given once per CompileState. It does not set errorReported, so the warning alone does not
    // make the compile fail.
    if (options.warnKeywordsInBlocks && !state.blockKeywordWarned) {
      Report(reporter, compile_error::kKeywordInBlock, record.line + 1, record.line + 1, text);
      reporter.ShowBlockKeywordNotice();
      state.blockKeywordWarned = true;
    }
    const char code = BlockCodeOf(match);
    // An upper-case block code opens a block and the same letter in lower case closes it: a block
    // opened by 'A' ends only at a keyword with code 'a'. Other keywords inside it are content.
    if (IsLowerLetter(code) && code == AsciiLower(state.pendingBlock)) {
      state.pendingBlock = ' ';
      return {match, text};
    }
    return {kOpBlockContent, text};
  }
  // The ":=" is looked for only when no keyword matched, so a keyword wins over an assignment.
  if (match < 0) return {fullText.find(":=") != std::string_view::npos ? kOpAssignment : kOpUnknown, text};
  if (IsUpperLetter(BlockCodeOf(match))) state.pendingBlock = BlockCodeOf(match);
  return {match, text};
}

// Redraws the progress bar each time the count of non-empty lines passes
// the next twentieth of all lines.
class CompileProgress {
 public:
  CompileProgress(std::size_t totalLines, bool shown, CompileReporter& reporter)
      : total_(static_cast<std::uint32_t>(totalLines)), shown_(shown), reporter_(reporter) {}

  void CountLine(bool errorReported) {
    ++count_;
    if (!shown_ || errorReported || total_ == 0) return;
    // With 100 lines the bar is drawn at counts 6, 11, 16 and so on. In a short script one line
    // can pass several twentieths, so next_ is worked out anew instead of raised by one. The
    // 64-bit products cannot overflow.
    if (std::uint64_t{count_} * 20 > std::uint64_t{next_} * total_) {
      reporter_.DrawProgress(count_, total_);
      next_ = static_cast<std::uint32_t>(std::uint64_t{count_} * 20 / total_) + 1;
    }
  }

  void Fill() {
    // Lines without text are in the total but are not counted, so counting alone may never reach
    // the full bar.
    if (shown_) reporter_.DrawProgress(total_, total_);
  }

 private:
  std::uint32_t total_;
  bool shown_;
  CompileReporter& reporter_;
  std::uint32_t count_ = 0;
  std::uint32_t next_ = 1;
};

CompileResult EndChecks(CompileState& state, CompileReporter& reporter, CompileProgress& progress) {
  using namespace compile_error;
  // Earlier errors can upset the nesting counts, so the checks below run only when none was
  // reported. The first check that fails ends the rest.
  if (state.errorReported) {
    reporter.EndErrorReport();
    return CompileResult::kErrorsReported;
  }
  if (state.lastOpcode == kOpBlockContent) {
    // lastStatementLine counts from 0 and does not move on content lines, so it normally still
    // names the line that opened the block. lastInCaseLine below already counts from 1.
    Report(reporter, kScriptEndsInBlock, state.lastStatementLine + 1, state.lastStatementLine + 1);
    return CompileResult::kEndCheckFailed;
  }
  if (state.inCaseDepth != 0) {
    Report(reporter, kInCaseWithoutEnd, state.lastInCaseLine, state.lastInCaseLine);
    return CompileResult::kEndCheckFailed;
  }
  if (state.ifDepth != 0) {
    Report(reporter, kIfWithoutEndIf, 0, Innermost(state.openIfLines));
    return CompileResult::kEndCheckFailed;
  }
  if (state.procedureDepth != 0) {
    Report(reporter, kProcedureWithoutEnd, 0, Innermost(state.openProcedureLines));
    return CompileResult::kEndCheckFailed;
  }
  progress.Fill();
  return CompileResult::kCompiled;
}

}  // namespace

int ClassifyStatement(std::string_view text, ScriptLine& record, CompileState& state, const CompileOptions& options,
                      CompileReporter& reporter) {
  return Classify(text, record, state, options, reporter).opcode;
}

// Gives 0 for anything malformed, which also makes "=0:" invalid. Blanks may stand after the "="
// and before the colon, but not between F and its number.
std::uint8_t ParseCaseSelector(std::string_view text) {
  if (text.empty() || text.front() != '=') return 0;
  text = SkipBlanks(text.substr(1));
  if (text.empty()) return 0;

  enum class Kind { kNumber, kFunctionKey, kEscape } kind;
  if (IsDigit(text.front())) {
    kind = Kind::kNumber;
  } else if (text.front() == 'F' || text.front() == 'f') {
    kind = Kind::kFunctionKey;
    text.remove_prefix(1);
  } else if (StartsWithNoCase(text, "ESC")) {
    kind = Kind::kEscape;
    text.remove_prefix(3);
  } else {
    return 0;
  }

  int value = 0;
  int digits = 0;
  while (!text.empty() && IsDigit(text.front())) {
    value = value * 10 + (text.front() - '0');
    // Checked at each digit, so the value fits the 8-bit result and a long row of digits cannot
    // overflow.
    if (value >= 256) return 0;
    ++digits;
    text.remove_prefix(1);
  }
  text = SkipBlanks(text);
  if (text.empty() || text.front() != ':') return 0;

  switch (kind) {
    case Kind::kEscape:
      return digits == 0 ? kEscapeSelector : 0;
    case Kind::kFunctionKey:
      // F2 to F10 follow directly after Esc: F2 gives kEscapeSelector + 1 and F10 gives
      // kEscapeSelector + 9. F1 is refused.
      return (value >= 2 && value <= 10) ? static_cast<std::uint8_t>(kEscapeSelector - 1 + value) : 0;
    case Kind::kNumber:
      return static_cast<std::uint8_t>(value);
  }
  return 0;
}

CompileResult CompilePass(StatementList& list, CompileState& state, const CompileOptions& options,
                          CompileReporter& reporter, const CompileHooks& hooks) {
  using namespace compile_error;
  CompileProgress progress(list.size(), options.progressShown, reporter);

  for (ScriptLine& record : list) {
    if (!record.text) {
      record.opcode = kOpNoStatement;
      continue;
    }
    progress.CountLine(state.errorReported);
    const std::string_view text = *record.text;
    const int line = record.line + 1;

    Classified classified{kOpUnknown, text};
    // Only a colon in the first column makes a label, and it does so even inside a block, because
    // Classify is not asked.
    if (text.front() == ':') {
      const std::string_view name = FirstWord(text.substr(1));
      if (hooks.checkLabelName && !hooks.checkLabelName(name, line)) return CompileResult::kEndedByHook;
      classified.opcode = op::kPoint;
    } else {
      classified = Classify(text, record, state, options, reporter);
    }
    const int opcode = classified.opcode;
    record.opcode = static_cast<std::int16_t>(opcode);

    if (opcode == op::kProcedure) {
      // Works on the classified statement and not on the whole line: in "=2: Procedure Foo" the
      // first word of the line would be "=2:", but the name wanted is Foo.
      const std::string_view afterKeyword = classified.statement.substr(FirstWord(classified.statement).size());
      const std::string_view name = FirstWord(SkipBlanks(afterKeyword));
      if (hooks.checkProcedureName && !hooks.checkProcedureName(name, line)) return CompileResult::kEndedByHook;
    }
    if (opcode == op::kEndModifyAutoexecBat) state.flags.bootFiles |= kModifiesAutoexecBat;
    if (opcode == op::kEndModifyConfigSys) state.flags.bootFiles |= kModifiesConfigSys;
    if (opcode == op::kEndModifyStartupCmd) state.flags.bootFiles |= kModifiesStartupCmd;

    if (opcode == kOpUnknown) {
      Report(reporter, kUnknownStatement, line, line, text);
      state.errorReported = true;
      if (++state.unknownCount > kUnknownStatementLimit) {
        Report(reporter, kTooManyUnknown, 0, line, text);
        return CompileResult::kTooManyUnknown;
      }
    }
    if (opcode == op::kEndScript) {
      if (!state.errorReported) progress.Fill();
      // Later lines keep the opcodes they had, but the end checks still run on what was read so
      // far.
      break;
    }

    state.lastOpcode = opcode;
    if (opcode != kOpBlockContent) state.lastStatementLine = record.line;

    if (opcode == op::kIf) {
      if (state.ifDepth == 255) {
        Report(reporter, kIfTooDeep, line, line, text);
        state.errorReported = true;
      } else {
        ++state.ifDepth;
        state.openIfLines.push_back(line);
      }
    }
    // Stored after an If has raised the depth and before an EndIf lowers it, so both carry the
    // depth of the lines between them: 1 for an outer pair, 2 for one nested in it.
    record.ifDepth = state.ifDepth;
    if (opcode == op::kEndIf) {
      if (state.ifDepth == 0) {
        Report(reporter, kEndIfWithoutIf, line, line, text);
        state.errorReported = true;
      } else {
        --state.ifDepth;
        if (!state.openIfLines.empty()) state.openIfLines.pop_back();
      }
    }
    if (opcode == op::kProcedure) {
      if (state.procedureDepth == 255) {
        Report(reporter, kProcedureTooDeep, line, line, text);
        state.errorReported = true;
      } else {
        ++state.procedureDepth;
        state.openProcedureLines.push_back(line);
      }
    }
    if (opcode == op::kEndProcedure) {
      if (state.procedureDepth == 0) {
        Report(reporter, kEndProcedureWithoutProcedure, line, line, text);
        state.errorReported = true;
      } else {
        --state.procedureDepth;
        if (!state.openProcedureLines.empty()) state.openProcedureLines.pop_back();
      }
    }
    if (opcode == op::kExit && state.procedureDepth == 0) {
      Report(reporter, kExitOutsideProcedure, line, line, text);
      state.errorReported = true;
    }
    if (opcode == op::kInCase) {
      ++state.inCaseDepth;
      state.lastInCaseLine = line;
    }
    if (opcode == op::kEndInCase) {
      --state.inCaseDepth;
      // Statements of the next InCase are unknown again until it has a selector line of its own.
      state.caseSelector = 0;
    }
  }
  return EndChecks(state, reporter, progress);
}

CompileResult CompileScript(StatementList& list, CompileState& state, const CompileOptions& options,
                            CompileReporter& reporter, const CompileHooks& hooks) {
  if (hooks.resetKeyBindings) hooks.resetKeyBindings();
  // The hook gets the whole list before the pass writes any opcode into it. When it returns false,
  // no line is classified.
  if (hooks.compileDefineVariables && !hooks.compileDefineVariables(list)) return CompileResult::kEndedByHook;
  return CompilePass(list, state, options, reporter, hooks);
}

}  // namespace qm
