// Further scripts: LoadScript reads one into a new ScriptTable entry,
// ExecuteScript compiles and runs one as a nested run, UnLoadScript drops one.
#include <algorithm>

#include "base/ascii_text.h"
#include "base/run_end.h"
#include "library/scramble.h"
#include "script/compiler.h"
#include "script/script_reader.h"
#include "statements/control_flow_internal.h"
#include "values/script_hooks.h"

namespace qm {

using namespace control_flow;

namespace {

constexpr std::size_t kReadChunk = 4096;
// Catalog message shown after the -L warning, without its placement mark.
constexpr int kBlockKeywordNotice = 125;

// The file name with its extension of a DOS path.
std::string_view FileNameOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string WithSingleBackslashes(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '\\' && !out.empty() && out.back() == '\\') continue;
    out.push_back(c);
  }
  return out;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A drive, a directory (the root counts), a file name and an extension, and no wildcard.
bool IsLoadablePath(std::string_view path) {
  if (path.size() < 4 || !IsLetter(path[0]) || path[1] != ':' || path[2] != '\\') return false;
  if (path.find_first_of("*?") != std::string_view::npos) return false;
  const std::string_view name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
}

// The ScriptTable entries with a name: entry 0 (the main script) first, then
// the loaded ones in their order.
bool NestedRunInProgress(const Installer& installer) {
  return installer.run.hotKeyDepth != 0 || installer.controlFlow.executedScripts != 0;
}

std::vector<StatementList*> ScriptsNamed(Installer& installer, std::string_view name) {
  std::vector<StatementList*> lists;
  if (!installer.sources.scriptName.empty() && EqualsNoCase(FileNameOf(installer.sources.scriptName), name)) {
    lists.push_back(&installer.sources.statements);
  }
  for (const std::unique_ptr<LoadedScript>& script : installer.controlFlow.scripts) {
    if (EqualsNoCase(script->name, name)) lists.push_back(&script->statements);
  }
  return lists;
}

void RemoveScript(Installer& installer, const LoadedScript* script) {
  std::vector<std::unique_ptr<LoadedScript>>& scripts = installer.controlFlow.scripts;
  auto it = std::find_if(scripts.begin(), scripts.end(), [script](const auto& entry) { return entry.get() == script; });
  if (it == scripts.end()) return;
  // A nested run may still stand in it, or return to it: it is freed when
  // no nested run is left.
  if (NestedRunInProgress(installer)) installer.controlFlow.retiredScripts.push_back(std::move(*it));
  scripts.erase(it);
}

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(DosFileSystem& files, const std::string& path) {
  DosResult<DosHandle> opened = files.Open(path, DosAccess::kRead);
  if (!opened) return std::nullopt;
  std::string bytes;
  std::vector<std::uint8_t> chunk(kReadChunk);
  bool failed = false;
  while (true) {
    DosResult<std::size_t> got = files.Read(*opened, chunk);
    if (!got) {
      failed = true;
      break;
    }
    if (*got == 0) break;
    bytes.append(reinterpret_cast<const char*>(chunk.data()), *got);
  }
  files.Close(*opened);
  if (failed) return std::nullopt;
  return bytes;
}

class ExecutedScriptCompileReporter final : public CompileReporter {
 public:
  explicit ExecutedScriptCompileReporter(Installer& installer) : installer_(installer) {}

  void ReportStatementCompileError(int code, int line) override {
    installer_.reporter.ReportStatementCompileError(code, line);
  }
  void ShowBlockKeywordNotice() override {
    std::string notice = installer_.catalog.GetMessage(kBlockKeywordNotice);
    notice.erase(0, std::min<std::size_t>(2, notice.size()));
    installer_.machine.ConsoleWrite("\n" + notice + "\n");
    installer_.reporter.WaitForKey();
  }
  void EndErrorReport() override { installer_.machine.ConsoleWrite("\n"); }
  void DrawProgress(std::uint32_t, std::uint32_t) override {}

 private:
  Installer& installer_;
};

// Compiles an executed script with the compile pass and its end checks;
// errors end the run, as they do for the main script.
void CompileExecutedScript(Installer& installer, StatementList& list) {
  ExecutedScriptCompileReporter reporter(installer);
  CompileOptions options;
  options.warnKeywordsInBlocks = installer.commandLine.warnKeywordsInBlocks;
  CompileHooks hooks;
  ConnectCompileHooks(installer.values, hooks);
  if (CompilePass(list, installer.compileState, options, reporter, hooks) != CompileResult::kCompiled) {
    throw RunEnd{installer.run.exitCode};
  }
}

}  // namespace

void LoadScriptStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  const std::string path = WithSingleBackslashes(state.Argument(1));
  if (!state.HasArgument(1) || !IsLoadablePath(path)) {
    Report(installer, flow_error::kBadArgument);
    return;
  }
  const std::string name(FileNameOf(path));
  if (!ScriptsNamed(installer, name).empty()) return;  // already loaded

  ControlFlowState& flow = installer.controlFlow;
  flow.scripts.push_back(std::make_unique<LoadedScript>());
  LoadedScript* script = flow.scripts.back().get();
  script->name = name;

  std::optional<std::string> bytes = ReadWholeFile(installer.machine.Files(), path);
  if (!bytes) {
    // The entry goes again, so that a later LoadScript may try once more.
    const std::string text = installer.catalog.GetMessage(kLoadScriptFailureMessage) + " " + path;
    RemoveScript(installer, script);
    installer.reporter.QueryContinue(text, installer.ReportLine());
    return;
  }
  const ScriptFileForm form = ClassifyScriptFile(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
      installer.scrambleKey);
  const std::string_view text = std::string_view(*bytes).substr(std::min(form.textStart, bytes->size()));

  ScriptReaderHooks hooks;
  const std::uint8_t key = installer.scrambleKey;
  hooks.unscramble = [key](std::span<char> chunk) { ScrambleInPlace(chunk, key); };
  if (!installer.commandLine.compatibleVideo) {
    hooks.setDirectVideo = [&installer](bool on) {
      installer.directVideo = on;
      installer.ui.screen.SetDirectVideo(on);
    };
  }
  ScriptReader reader(script->statements, static_cast<std::uint32_t>(text.size()), hooks);
  const ReadStatus status = ReadScriptText(reader, text, form.scrambled);
  if (status != ReadStatus::kOk || !reader.InCaseBalanced()) {
    RemoveScript(installer, script);
    Report(installer, status != ReadStatus::kOk ? flow_error::kLoadedLineTooLong : flow_error::kLoadedInCaseUnbalanced);
  }
}

void ExecuteScriptStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(1)) return;
  const std::string name(state.Argument(1));
  const std::vector<StatementList*> lists = ScriptsNamed(installer, name);
  if (lists.empty()) return;

  StatementList* const savedList = state.list;
  const std::size_t savedCurrent = state.current;
  const std::int32_t savedLine = state.currentLine;
  ControlFlowState& flow = installer.controlFlow;
  const std::size_t startDepth = flow.calls.size();
  // The script starts with no call of its own: a Procedure it meets is skipped.
  const bool callInProgress = flow.callInProgress;
  for (StatementList* list : lists) {
    // A refusal has abandoned the run this statement stands in: nothing more to restore.
    if (!MayStartNestedRun(installer)) return;
    state.list = list;
    CompileExecutedScript(installer, *list);
    ++flow.executedScripts;
    SyncCallLevel(installer);
    {
      NestedRun run(installer, true, startDepth);
      flow.callInProgress = false;
      RunStatementsFrom(installer, 0, nullptr);
      EndCallsOfNestedRun(installer, startDepth);
    }
    --flow.executedScripts;
    flow.callInProgress = callInProgress;
    SyncCallLevel(installer);
    state.list = savedList;
    state.current = savedCurrent;
    state.currentLine = savedLine;
  }
  if (!NestedRunInProgress(installer)) flow.retiredScripts.clear();
}

void UnLoadScriptStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(1)) return;
  const std::string_view name = state.Argument(1);
  // The main script is never unloaded; a loaded script is removed by its name.
  for (const std::unique_ptr<LoadedScript>& script : installer.controlFlow.scripts) {
    if (EqualsNoCase(script->name, name)) {
      RemoveScript(installer, script.get());
      return;
    }
  }
}

}  // namespace qm
