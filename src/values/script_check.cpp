/*
 * Runs the reading and compiling stages over a script held in memory and gathers what they report
 * in one result. CheckScript connects a variable store, the hooks and a FindingReporter; the
 * reader fills the statement list and the compiler then works on that list. A fatal report is
 * recorded first and then unwinds by exception to CheckScript, which still returns the findings
 * gathered so far.
 */
#include "values/script_check.h"

#include <span>

#include "library/scramble.h"
#include "script/compiler.h"
#include "script/script_reader.h"
#include "base/run_end.h"
#include "values/script_hooks.h"
#include "values/variable_store.h"

namespace qm {
namespace {

// Where the installer would end the run.
struct CheckStopped {};

class FindingReporter final : public ValueReporter, public CompileReporter {
 public:
  explicit FindingReporter(ScriptCheckResult& result) : result_(result) {}

  // Values: the fatal reports stop the check, as they end the installer's run.
  void ReportError(int code, int line) override {
    Add(code, line, {});
    Stop();
  }
  void ReportCompileError(int code, std::string_view text, int line) override {
    Add(code, line, text);
    Stop();
  }
  // Counts and returns, so several definition errors can be gathered before
  // EndAfterDefinitionErrors stops the check.
  void ReportDefinitionError(int code, std::string_view text, int line) override {
    Add(code, line, text);
    ++definitionErrors_;
  }
  void ReportTypeError(int code, std::string_view text, int line) override {
    Add(code, line, text);
    Stop();
  }
  int DefinitionErrorCount() const override { return definitionErrors_; }
  void EndAfterDefinitionErrors(std::string_view) override { Stop(); }

  // The statement compiler.
  void ReportStatementCompileError(int code, int line) override { Add(code, line, {}); }
  // Completes the finding added last, so a report has to come first: back() needs a list that is
  // not empty.
  void LocateCompileError(int, int sourceLine, std::string_view statement) override {
    result_.findings.back().line = sourceLine;
    result_.findings.back().statement = std::string(statement);
  }
  void ShowBlockKeywordNotice() override {}
  void EndErrorReport() override {}
  void DrawProgress(std::uint32_t, std::uint32_t) override {}

  void Add(int code, int line, std::string_view statement) {
    result_.findings.push_back({code, line, std::string(statement)});
  }

 private:
  // The flag is set before the throw because the handler for CheckStopped in CheckScript does
  // nothing itself.
  [[noreturn]] void Stop() {
    result_.stoppedEarly = true;
    throw CheckStopped{};
  }

  ScriptCheckResult& result_;
  int definitionErrors_ = 0;
};

}  // namespace

ScriptCheckResult CheckScript(std::string_view fileBytes, std::uint8_t scrambleKey) {
  ScriptCheckResult result;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(fileBytes.data()), fileBytes.size());
  const ScriptFileForm form = ClassifyScriptFile(bytes, scrambleKey);
  // substr throws when the position lies past the end, hence the clamp: a start of 20 in a 12-byte
  // file gives an empty text.
  const std::string_view text = fileBytes.substr(std::min(form.textStart, fileBytes.size()));

  FindingReporter reporter(result);
  VariableStore store;
  // Declared ahead of the hooks and the reader so that it is destroyed after them; the hooks refer
  // to it.
  ValueContext context(store, reporter);
  StatementList list;
  ScriptReaderHooks readerHooks;
  ConnectReaderHooks(context, readerHooks);
  readerHooks.unscramble = [scrambleKey](std::span<char> chunk) { ScrambleInPlace(chunk, scrambleKey); };
  try {
    ScriptReader reader(list, static_cast<std::uint32_t>(text.size()), readerHooks);
    if (ReadScriptText(reader, text, form.scrambled) != ReadStatus::kOk) {
      result.findings.push_back({kShownLineTooLong, reader.LineCount(), {}});
      result.stoppedEarly = true;
      return result;
    }
    if (!reader.InCaseBalanced()) {
      result.findings.push_back({kShownInCaseUnbalanced, 0, {}});
      result.stoppedEarly = true;
      return result;
    }
    CompileHooks hooks;
    ConnectCompileHooks(context, hooks);
    CompileState state;
    CompileScript(list, state, {}, reporter, hooks);
  } catch (const CheckStopped&) {
  } catch (const RunEnd&) {
    result.stoppedEarly = true;
  }
  return result;
}

}  // namespace qm
