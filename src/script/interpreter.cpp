/*
 * Runs a compiled statement list one record at a time over a shared InterpreterState. Each step
 * copies the record, builds the work text and its word offsets, then filters by opcode and InCase
 * selector before a handler from the StatementTable is called. Handlers steer the loop through
 * that same state: they can move the current index, replace the list or stop the run. Argument
 * lookups and ParseOptions read what PrepareArguments left, so they are meaningful only after it
 * has run for the current statement.
 */
#include "script/interpreter.h"

#include "base/ascii_text.h"

namespace qm {
namespace {

std::size_t SkipWord(std::string_view text, std::size_t at) {
  while (at < text.size() && !IsBlankOrTab(text[at])) ++at;
  return at;
}

std::string Limited(std::string text) {
  if (text.size() > kWorkTextLimit) text.resize(kWorkTextLimit);
  return text;
}

}  // namespace

bool IsAssignmentText(std::string_view text) { return text.find(":=") != std::string_view::npos; }

const ScriptLine* InterpreterState::Current() const {
  if (list == nullptr || current >= list->size()) return nullptr;
  return &(*list)[current];
}

std::string_view InterpreterState::Argument(int n) const {
  if (!HasArgument(n)) return {};
  return std::string_view(workText).substr(argumentOffsets[static_cast<std::size_t>(n - 1)]);
}

// The last test guards against work text that was shortened after the offsets were set, since
// substr throws when its start lies past the end. An offset equal to the size passes and gives an
// empty argument.
bool InterpreterState::HasArgument(int n) const {
  return n >= 1 && n <= static_cast<int>(kArgumentCount) &&
         argumentOffsets[static_cast<std::size_t>(n - 1)] != kNoArgument &&
         argumentOffsets[static_cast<std::size_t>(n - 1)] <= workText.size();
}

std::string_view InterpreterState::ArgumentWord(int n) const {
  std::string_view argument = Argument(n);
  return argument.substr(0, SkipWord(argument, 0));
}

Interpreter::Interpreter(ErrorReporter& reporter, const StatementTable& table, InterpreterState& state)
    : reporter_(reporter), table_(table), state_(state) {}

// The list pointer and size are read again on every pass, so a handler may switch or resize the
// list. An empty list still calls startRun but executes nothing.
void Interpreter::RunScript(StatementList& list, Installer& installer) {
  if (hooks_.startRun) hooks_.startRun();
  state_.list = &list;
  state_.current = list.empty() ? kNoStatement : 0;
  while (state_.current != kNoStatement && state_.list != nullptr && state_.current < state_.list->size()) {
    state_.currentLine = (*state_.list)[state_.current].line;
    ExecuteCurrentStatement(installer);
    // Must come before the increment: kNoStatement is the largest size_t, so adding 1 would wrap
    // to 0 and restart the script.
    if (state_.current == kNoStatement) break;
    ++state_.current;
  }
}

bool Interpreter::PrepareArguments(const ScriptLine& statement) {
  state_.argumentOffsets.fill(kNoArgument);
  state_.workText.clear();
  if (!statement.text) return true;
  const std::string& text = *statement.text;
  // Decided on the full text, before the cut to 499 characters.
  const bool assignment = IsAssignmentText(text);
  state_.workText = Limited(text);
  if (!assignment && !ExpandsOwnArguments(statement.opcode) && hooks_.expandText) {
    if (!hooks_.expandText(state_.workText)) return false;
    state_.workText = Limited(std::move(state_.workText));
  }
  std::string_view work = state_.workText;
  std::size_t at = 0;
  // An InCase selector ("=3:") in front of the statement.
  if (!work.empty() && work.front() == '=') {
    // For "=3: Beep 5" the colon is at 2 and the keyword at 4, so argument 1 starts at 9. A
    // selector with nothing behind it leaves no arguments.
    std::size_t colon = work.find(':');
    if (colon != std::string_view::npos) {
      at = SkipBlanksAndTabs(work, colon + 1);
      if (at >= work.size()) return true;
    }
  }
  // Dialog expands what follows its keyword and its dialog name.
  if (statement.opcode == op::kDialog && !assignment && hooks_.expandText) {
    // For "Dialog Main Text" the keyword ends at 6, the name spans 7 to 10, and expansion starts
    // at 12.
    std::size_t rest = SkipBlanksAndTabs(work, SkipWord(work, SkipBlanksAndTabs(work, SkipWord(work, at))));
    std::string expanded(work.substr(rest));
    if (!hooks_.expandText(expanded)) return false;
    state_.workText = Limited(std::string(work.substr(0, rest)) + expanded);
    // The assignment may have moved the buffer, so the view has to be taken again.
    work = state_.workText;
  }
  at = SkipBlanksAndTabs(work, SkipWord(work, at));
  for (std::size_t n = 0; n < kArgumentCount && at < work.size(); ++n) {
    // Offsets stay below 499, so they fit 16 bits and cannot equal the marker 12345.
    state_.argumentOffsets[n] = static_cast<std::uint16_t>(at);
    at = SkipBlanksAndTabs(work, SkipWord(work, at));
  }
  return true;
}

std::optional<OptionList> Interpreter::ParseOptions(std::string_view text, bool expand, bool force) {
  SegmentExpander expander;
  if (expand && hooks_.expandSegment) expander = hooks_.expandSegment;
  OptionListResult result = ParseOptionList(text, state_.HasArgument(1), force, expander);
  if (result.errorCode != 0) {
    reporter_.ReportError(result.errorCode, state_.currentLine + 1);
    return std::nullopt;
  }
  return std::move(result.words);
}

void Interpreter::ExecuteCurrentStatement(Installer& installer) {
  const ScriptLine* current = state_.Current();
  if (current == nullptr) return;
  // The record is copied: a handler may load scripts and change the lists.
  const ScriptLine statement = *current;
  if (!PrepareArguments(statement)) return;
  Dispatch(statement, installer);
}

void Interpreter::Dispatch(const ScriptLine& statement, Installer& installer) {
  state_.pendingWindowTitle.clear();
  const int opcode = statement.opcode;
  if (opcode == kOpNoStatement || opcode == kOpBlockContent) return;
  // Skipped branches leave here, before the trace hook and any handler.
  if (statement.caseSelector != 0 && state_.selectorTable[statement.caseSelector] == 0) return;
  const bool assignment = statement.text && IsAssignmentText(*statement.text);
  if (!assignment && hooks_.traceHook) hooks_.traceHook(statement);

  const int line = statement.line + 1;
  // Statements without an action of their own run the assignment in their text.
  if (opcode == kOpUnknown || opcode == kOpAssignment || opcode == op::kWorkingDirectory || HasNoRunTimeAction(opcode)) {
    if (!assignment) return;
    if (StatementHandler assign = table_.Handler(kOpAssignment)) {
      assign(installer);
    } else {
      reporter_.ReportNotBuilt("The assignment to a variable", line);
    }
    return;
  }
  // Tested before the handler lookup, so a handler registered for such an opcode is not called.
  if (OwnerOf(opcode) == StatementOwner::kNotAvailable) {
    reporter_.ReportError(report_code::kNotAvailable, line);
    return;
  }
  if (StatementHandler handler = table_.Handler(opcode)) {
    handler(installer);
    return;
  }
  reporter_.ReportNotBuilt("The statement " + std::string(KeywordText(opcode)), line);
}

// With library name "LIB", the words LIB, -x, A.TXT, speak, EN give QueFiles, A.TXT, EndQueFiles
// and GetQuedFiles, numbered 0 to 3.
StatementList BuildExtractionScript(std::span<const std::string> commandLineWords, std::string_view libraryName) {
  StatementList list;
  auto add = [&list](std::string text, std::int16_t opcode) {
    ScriptLine line;
    line.text = std::move(text);
    line.opcode = opcode;
    line.line = static_cast<std::int32_t>(list.size());
    list.push_back(std::move(line));
  };
  add("QueFiles", op::kQueFiles);
  for (std::size_t i = 0; i < commandLineWords.size(); ++i) {
    const std::string& word = commandLineWords[i];
    if (word.empty()) continue;
    if (EqualsNoCase(word, "speak")) {
      ++i;  // the module name after it
      continue;
    }
    if (EqualsNoCase(word, "-x") || (!libraryName.empty() && EqualsNoCase(word, libraryName))) continue;
    add(word, kOpBlockContent);
  }
  add("EndQueFiles", op::kEndQueFiles);
  add("GetQuedFiles", op::kGetQuedFiles);
  return list;
}

}  // namespace qm
