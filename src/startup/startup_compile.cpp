/*
 * Compiles the installer's main script and shows what the compiler reports on the way.
 * CompileMainScript hands CompileScript the statements, the options, the hooks and an
 * InstallerCompileReporter, whose methods pass the reports on to the error reporter, the host
 * notice and the console. A failed compile leaves as a RunEnd.
 */
#include "startup/startup_compile.h"

#include "base/run_end.h"
#include "script/compile_error_line.h"
#include "script/script_reader.h"
#include "values/script_hooks.h"
#include "values/variable_store.h"

namespace qm {

void InstallerCompileReporter::ReportStatementCompileError(int code, int line) {
  installer_.reporter.ReportStatementCompileError(code, line);
}

void InstallerCompileReporter::LocateCompileError(int code, int sourceLine, std::string_view statement) {
  // A code without an explanation is passed on with an empty one, so the source line is still
  // shown.
  std::optional<std::string> explanation = installer_.reporter.Explanation(code);
  installer_.machine.HostNotice(
      CompileErrorSourceLine(ScriptFileName(installer_.sources), sourceLine, code, statement, explanation.value_or("")));
}

void InstallerCompileReporter::ShowBlockKeywordNotice() {
  std::string notice = installer_.catalog.GetMessage(kBlockKeywordNoticeMessage);
  // The first two characters are dropped; the minimum keeps the count within a shorter message, so
  // "A" becomes empty.
  notice.erase(0, std::min<std::size_t>(2, notice.size()));
  installer_.machine.ConsoleWrite("\n" + notice + "\n");
  installer_.reporter.WaitForKey();
}

void InstallerCompileReporter::EndErrorReport() { installer_.machine.ConsoleWrite("\n"); }

void InstallerCompileReporter::DrawProgress(std::uint32_t done, std::uint32_t total) {
  installer_.machine.ConsoleWrite(ReadingProgressBar(done, total));
}

void CompileMainScript(Installer& installer) {
  InstallerCompileReporter reporter(installer);
  CompileOptions options;
  options.warnKeywordsInBlocks = installer.commandLine.warnKeywordsInBlocks;
  options.progressShown = installer.sources.progressShown;
  CompileHooks hooks;
  hooks.resetKeyBindings = [&installer] { installer.keyBindings.Reset(); };
  // The DefineVariables blocks and the label and procedure name checks.
  ConnectCompileHooks(installer.values, hooks);
  CompileResult result =
      CompileScript(installer.sources.statements, installer.compileState, options, reporter, hooks);
  if (result != CompileResult::kCompiled) throw RunEnd{installer.run.exitCode};
  // Reached only after a successful compile, because the flag is read from the state the compiler
  // worked on.
  installer.variables.SetDirectoryAssignmentChecking(installer.compileState.flags.directoryAssignmentChecking);
}

}  // namespace qm
