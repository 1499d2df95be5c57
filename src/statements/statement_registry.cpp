#include "statements/statement_registry.h"

#include <cstdio>

#include "messages/language_loader.h"
#include "statements/control_flow.h"
#include "statements/settings_statements.h"
#include "statements/value_statements.h"
#include "base/run_end.h"
#include "statements/dialog_statement.h"
#include "statements/menu_statement.h"
#include "statements/prompt_statements.h"
#include "statements/trace_view.h"
#include "values/assignment.h"
#include "values/define_drive.h"
#include "values/define_variables.h"

namespace qm {
namespace {

constexpr int kOutOfMemoryMessageNumber = 78;

void AppendStatementLog(Installer& installer, const ScriptLine& statement) {
  DosFileSystem& files = installer.machine.Files();
  const std::string& path = installer.commandLine.statementLogPath;
  const int line = statement.line + 1;
  char failure[200];
  DosResult<DosHandle> opened = files.Open(path, DosAccess::kWrite);
  if (!opened) {
    const DosError error = opened.Error();
    if (error == DosError::kFileNotFound || error == DosError::kPathNotFound || error == DosError::kInvalidDrive) {
      opened = files.Create(path);
      if (!opened) {
        std::snprintf(failure, sizeof failure, "Unable to create %s", path.c_str());
        installer.reporter.QueryContinue(failure, line);
        return;
      }
    } else {
      std::snprintf(failure, sizeof failure, "Unable to open %s", path.c_str());
      installer.reporter.QueryContinue(failure, line);
      return;
    }
  }
  DosHandle handle = *opened;
  const std::string& text = statement.text ? *statement.text : std::string();
  std::vector<char> entry(text.size() + 32);
  int length = std::snprintf(entry.data(), entry.size(), "%i. %s\r\n", line, text.c_str());
  bool written = false;
  if (files.Seek(handle, 0, DosSeek::kFromEnd) && length > 0) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(entry.data()),
                                        static_cast<std::size_t>(length));
    DosResult<std::size_t> wrote = files.Write(handle, bytes);
    written = wrote && *wrote == bytes.size();
  }
  files.Close(handle);
  if (!written) {
    std::snprintf(failure, sizeof failure, "Unable to write to %s", path.c_str());
    installer.reporter.QueryContinue(failure, line);
  }
}

void ShowFreeMemory(Installer& installer) {
  char text[32];
  long freeBytes = static_cast<long>(installer.machine.LargestFreeParagraphs()) * 16;
  std::snprintf(text, sizeof text, "%6ld", freeBytes);
  installer.machine.PutText(0, 0, text, 0x07);
  installer.machine.Present();
}

}  // namespace

void RegisterBuiltHandlers(StatementTable& table) {
  table.Register(kOpAssignment, AssignmentStatement);
  table.Register(kOpForceError, ForceErrorStatement);
  table.Register(op::kDefineVariables, DefineVariablesStatement);
  table.Register(kOpDefineDrive, DefineDriveStatement);
  table.Register(kOpSpeak, SpeakStatement);
  RegisterPromptStatements(table);
  RegisterMenuStatements(table);
  RegisterDialogStatements(table);
  RegisterSettingsStatements(table);
  RegisterValueStatements(table);
  RegisterControlFlowStatements(table);
}

void AssignmentStatement(Installer& installer) {
  const ScriptLine* statement = installer.interpreterState.Current();
  if (statement == nullptr || !statement->text) return;
  installer.values.line = installer.ReportLine();
  AssignStatement(installer.values, *statement->text);
}

void DefineVariablesStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  if (state.list == nullptr) return;
  installer.values.line = installer.ReportLine();
  DefineResult result = RunDefineVariables(installer.values, *state.list, state.current);
  // The loop moves on after the current statement: stand on the one before
  // the resume point.
  if (result.status == DefineStatus::kDone && result.resume > state.current) state.current = result.resume - 1;
}

void DefineDriveStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  std::vector<std::string_view> arguments;
  for (int n = 1; n <= static_cast<int>(kArgumentCount) && state.HasArgument(n); ++n) arguments.push_back(state.Argument(n));
  if (int code = DefineDrive(installer.survey.drives, arguments); code != 0) {
    installer.reporter.ReportError(code, installer.ReportLine());
  }
}

void ShareLettersWithValues(Installer& installer) {
  if (installer.catalog.Loaded()) {
    installer.variables.SetLetters(installer.catalog.YesLetter(), installer.catalog.NoLetter());
  }
  std::array<unsigned char, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    table[c] = static_cast<unsigned char>(installer.upperCase.Upper(static_cast<char>(c)));
  }
  installer.variables.SetUpperCaseTable(table);
}

void ForceErrorStatement(Installer& installer) { installer.reporter.ForceError(installer.ReportLine()); }

void SpeakStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  SpeakResult result =
      Speak(installer.machine.Files(), state.HasArgument(1), state.Argument(1), installer.catalog);
  if (result.errorCode != 0) {
    installer.reporter.ReportError(result.errorCode, installer.ReportLine());
    return;
  }
  if (result.status != ModuleLoadStatus::kLoaded) {
    char text[40];
    std::snprintf(text, sizeof text, "\nError Code %d\n", ShownLoadError(result.status));
    installer.machine.ConsoleWrite(text);
    throw RunEnd{255};
  }
  installer.sources.outOfMemoryMessage = installer.catalog.GetMessageLines(kOutOfMemoryMessageNumber, installer.MessageLineWidth());
  ShareLettersWithValues(installer);
}

void TraceStatement(Installer& installer, const ScriptLine& statement) {
  const TraceFlags trace = installer.commandLine.trace;
  if (trace.Has(trace_flag::kMemoryDisplay)) ShowFreeMemory(installer);
  if (trace.Has(trace_flag::kStatementLog) && !installer.commandLine.statementLogPath.empty()) {
    AppendStatementLog(installer, statement);
  }
  ShowScriptView(installer, statement);
}

}  // namespace qm
